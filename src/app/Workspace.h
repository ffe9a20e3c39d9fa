#pragma once

// "Билеты" / "Рабочее место…": the player's side in one window beside the main one. It always
// shows what the tickets commands work on (the draws file, its K из N, its draws, the game and
// the tickets in use), lets the game be chosen from the shipped profiles, and runs the check over
// the history and the odds, showing the last result. The tickets editor and the wheel are its
// tabs, so that nothing the player works with covers the main window; the menu items of the
// editor and of the wheel open their tab here. Not modal; its place is kept for each screen size.

#include "app/TaskRunner.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;

namespace tarvelo {

class TForm1;
class TicketsEditor;
class WheelForm;
struct PlayerView;
struct TicketsOptions;

class Workspace : public QWidget {
    Q_OBJECT

  public:
    Workspace(TForm1& form1, TicketsEditor& editor);
    ~Workspace() override;

    void ShowWindow();
    // The window with the editor's tab, or the wheel's (made the first time), in front.
    void ShowEditor();
    WheelForm& ShowWheel();
    // The wheel once its tab has been opened; null before.
    WheelForm* Wheel() const { return wheel_; }

    QLabel* Draws;      // the draws file, K из N, the draws
    QLabel* Game;       // the chosen game's profile and whether it fits the draws
    QLabel* Tickets;    // the tickets the commands take
    QLabel* Popularity; // the popularity model the odds and the check apply, if any
    QComboBox* GameBox;
    QPushButton* CheckButton;
    QPushButton* OddsButton;
    QPushButton* PopularityButton;   // choose a saved popularity model
    QPushButton* NoPopularityButton; // none: the other players taken to pick at random
    // The model of the opened history, fitted from its winner counts; offered where it has them.
    QPushButton* HistoryPopularityButton;
    QTabWidget* Tabs;
    QWidget* ResultPage;
    QPlainTextEdit* Result;      // what the result says, above its table
    QTableWidget* ResultTable;   // the aligned table of the result
    QPlainTextEdit* ResultNotes; // what it says below the table
    // The history tab: what the opened history holds, and the tickets over all its draws.
    QWidget* HistoryPage;
    QPlainTextEdit* HistoryText;
    QLineEdit* FromEdit;  // yyyy-mm-dd; empty: from the first draw
    QLineEdit* UntilEdit; // empty: to the last
    QPushButton* HistoryTicketsButton;
    QPushButton* HistoryCancelButton; // "Отменить" while the tickets are checked
    QProgressBar* HistoryProgress;
    // The popularity tab: what the chosen model says of the tickets in use.
    QWidget* PopularityPage;
    QPlainTextEdit* PopularityText;
    QPushButton* RateButton;

    // The profiles offered, in the box's order (the other-file item not counted).
    const std::vector<QString>& Offered() const { return offered_; }

  public slots:
    // Reads the state, the game and the tickets again.
    void Refresh();

  protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The constructor's steps.
    void MakeControls(); // the lines above the tabs and the buttons
    void MakeResultPage();
    void MakeHistoryPage();
    void MakePopularityPage();
    void MakeTabs();
    void LayOut();
    void Connect();
    void AddMenuAction();
    // Refresh's lines, each read afresh.
    void ShowDraws();
    void ShowGame(const TicketsOptions& options);
    void ShowTickets(const TicketsOptions& options);
    void ShowPopularity(const TicketsOptions& options);
    void FillGames();
    void GameActivated(int index);
    // Shows a tickets command's result, as a player reads it, on the first tab.
    void ShowView(const PlayerView& view);
    void ClearResult();
    void ChoosePopularity();
    // Applies `file`, a saved model or a history (of `game`), once it proves usable.
    void UsePopularity(const std::string& file, const std::string& game);
    void Place();
    void SaveGeometry() const;
    void ShowEditorTitle();
    // The draws line and the history tab for a history that is open: its game, epoch and draws.
    QString HistoryLine();
    void ShowHistory();
    void HistoryTicketsClick();
    void HistoryTicketsFinished(TaskRunner::Outcome outcome);
    void RateClick();

    static constexpr int ResultTab = 0;
    static constexpr int EditorTab = 1;
    static constexpr int WheelTab = 2;
    static constexpr int HistoryTab = 3;
    static constexpr int PopularityTab = 4;

    TForm1& form1_;
    TicketsEditor& editor_;
    QScrollArea* wheelPage_;
    WheelForm* wheel_ = nullptr;
    std::vector<QString> offered_;
    bool placed_ = false;
    bool filling_ = false;
    // What was read of the open history, for the state's revision it was read at.
    std::uint64_t historyRevision_ = 0;
    std::uint64_t historyShown_ = 0; // the revision whose summary the tab shows
    QString historyLine_;
    QStringList historySummary_;
    // The tickets over the history run on a worker: a history may keep millions of draws.
    TaskRunner historyRunner_;
    std::shared_ptr<std::vector<std::string>> historyLines_;
    bool historyTyped_ = false; // the tickets checked were the editor's
    QString historySource_;     // the line that says which tickets they were
};

} // namespace tarvelo
