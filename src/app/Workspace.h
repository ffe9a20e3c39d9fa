#pragma once

// "Билеты" / "Рабочее место…": the player's side in one window beside the main one. It always
// shows what the tickets commands work on (the draws file, its K из N, its draws, the game and
// the tickets in use), lets the game be chosen from the shipped profiles, and runs the check over
// the history, the odds and the wheel, showing the last result. The editor and the wheel window
// are its parts, opened from it. Not modal; its place is kept for each screen size.

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tarvelo {

class TForm1;
class TicketsEditor;

class Workspace : public QWidget {
    Q_OBJECT

  public:
    Workspace(TForm1& form1, TicketsEditor& editor);
    ~Workspace() override;

    void ShowWindow();

    QLabel* Draws;      // the draws file, K из N, the draws
    QLabel* Game;       // the chosen game's profile and whether it fits the draws
    QLabel* Tickets;    // the tickets the commands take
    QLabel* Popularity; // the popularity model the odds and the check apply, if any
    QComboBox* GameBox;
    QPushButton* EditorButton;
    QPushButton* CheckButton;
    QPushButton* OddsButton;
    QPushButton* WheelButton;
    QPushButton* PopularityButton;   // choose a saved popularity model
    QPushButton* NoPopularityButton; // none: the other players taken to pick at random
    QPlainTextEdit* Result;

    // The profiles offered, in the box's order (the other-file item not counted).
    const std::vector<QString>& Offered() const { return offered_; }

  public slots:
    // Reads the state, the game and the tickets again.
    void Refresh();

  protected:
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void FillGames();
    void GameActivated(int index);
    void ChoosePopularity();
    void ShowResult();
    void Place();
    void SaveGeometry() const;

    TForm1& form1_;
    TicketsEditor& editor_;
    std::vector<QString> offered_;
    bool placed_ = false;
    bool filling_ = false;
    bool oddsAsked_ = false; // the chances running were asked for here
};

} // namespace tarvelo
