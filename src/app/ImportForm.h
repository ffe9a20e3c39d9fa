#pragma once

#include "app/SecondaryForm.h"
#include "import/Import.h"

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvelo {

// "Файл" / "Импорт…": shows a result file's first rows with what was found in them (encoding,
// delimiter, header, the main-number columns, the order, N, how many draws), every setting
// editable, the rows the draws file cannot hold marked with their reason, and the name of the
// draws file to write. "OK" writes it and opens it as "Открыть" does. The window deletes itself
// when it is done.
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

    const ImportPlan& Plan() const { return plan_; }
    // False when the source could not be read (the error box has said why).
    bool HasSource() const { return !source_.empty(); }

  public slots:
    void Replan();
    void BrowseClick();
    void OkClick();
    void CancelClick();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void LoadSource(const std::string& source);
    ImportSettings Settings() const;
    void ShowPlan();
    void Done();

    std::string source_;
    std::string bytes_;
    ImportPlan plan_;
};

} // namespace tarvelo
