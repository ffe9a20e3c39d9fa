#pragma once

#include "app/SecondaryForm.h"
#include "history/History.h"
#include "import/Import.h"

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvelo {

// The open dialog's title for the history an import adds to; its filter is the histories'.
inline constexpr const char* HistoryDialogTitle = "История тиражей";

// "Файл" / "Импорт…": shows a result file's first rows with what was found in them (encoding,
// delimiter, header, the main-number columns, the order, N, how many draws), every setting
// editable, the rows the draws file cannot hold marked with their reason, and the name of the
// draws file to write. "OK" writes it and opens it as "Открыть" does; with "в историю тиражей"
// it adds every draw to the history named instead (creating it) and opens that. The window
// deletes itself when it is done.
class ImportForm : public SecondaryForm {
    Q_OBJECT

  public:
    ImportForm(TForm1& form1, const std::string& source);

    static constexpr int PreviewRows = 60;

    QLineEdit* SourceEdit;
    QPushButton* BrowseButton;
    QComboBox* EncodingBox;
    QComboBox* DelimiterBox;
    QComboBox* HeaderBox;
    QLineEdit* NumbersEdit;
    QComboBox* OrderBox;
    QComboBox* DatesBox;
    QSpinBox* NSpin;
    QSpinBox* LastSpin;
    QLineEdit* UntilEdit;
    QLineEdit* TargetEdit;
    QLineEdit* SecondNumbersEdit; // the second pool's cells; empty: none
    QLineEdit* SecondTargetEdit;
    QTableWidget* Preview;
    QPlainTextEdit* Summary;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QCheckBox* HistoryCheck;
    QLineEdit* HistoryEdit;
    QPushButton* HistoryBrowseButton;
    QLineEdit* HistoryGameEdit; // empty: the game of the history with this matrix, else a new one

    const ImportPlan& Plan() const { return plan_; }
    // False when the source could not be read (the error box has said why).
    bool HasSource() const { return !source_.empty(); }
    // After "OK" into a history: the history, its game and what the import did; else nullopt.
    struct HistoryDone {
        std::string History;
        std::string Game;
        HistoryImportCounts Counts;
    };
    const std::optional<HistoryDone>& ImportedHistory() const { return historyDone_; }
    // The second field's draws file written beside the draws; empty when none was.
    const QString& SecondWritten() const { return secondWritten_; }

  public slots:
    void Replan();
    void BrowseClick();
    void OkClick();
    void CancelClick();
    void HistoryBrowseClick();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The constructor's steps.
    void MakeControls(); // the source, its settings, the preview and the buttons
    void MakeHistoryControls();
    void LayOut();
    void Connect();
    void LoadSource(const std::string& source);
    ImportSettings Settings() const;
    void ShowPlan();
    void ShowFound();
    void FillPreview();
    void ShowSummary();
    void Done();

    std::string source_;
    std::string bytes_;
    ImportPlan plan_;
    std::optional<HistoryDone> historyDone_;
    QString secondWritten_;
};

} // namespace tarvelo
