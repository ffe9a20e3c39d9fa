#include "app/ImportForm.h"

#include "app/Unit1_copy.h"
#include "archive/Loader.h"
#include "base/Plural.h"
#include "import/ImportChoices.h"
#include "textio/TextFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>

namespace tarvelo {

namespace {

constexpr NounForms SourceRows{"строка", "строки", "строк"};

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A cell of a hostile file may be megabytes long; the preview shows its start.
QString Shown(std::string_view utf8) {
    constexpr qsizetype Longest = 200;
    QString text = QString::fromUtf8(
        utf8.data(), static_cast<qsizetype>(std::min<size_t>(utf8.size(), 4 * Longest)));
    if (text.size() > Longest || utf8.size() > 4 * Longest)
        text = text.left(Longest) + QChar(0x2026);
    return text;
}

// A box of a setting's choices, "Авто" first where the table has none.
template <typename T>
QComboBox* Choices(QWidget* parent, const char* name, std::span<const ImportChoice<T>> choices,
                   bool automatic) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (automatic)
        box->addItem(QStringLiteral("Авто"));
    for (const auto& choice : choices)
        box->addItem(
            QString::fromUtf8(choice.Label.data(), static_cast<qsizetype>(choice.Label.size())));
    return box;
}

// The value of the box's choice; nullopt for "Авто".
template <typename T>
std::optional<T> Chosen(const QComboBox* box, std::span<const ImportChoice<T>> choices) {
    const int i = box->currentIndex();
    if (i <= 0)
        return std::nullopt;
    return choices[static_cast<size_t>(i - 1)].Value;
}

// Where the open dialog keeps the history chosen last; an import keeps there the one it used.
QString HistoryKey() {
    return QStringLiteral("Files/") + QString::fromUtf8(HistoryDialogTitle);
}

} // namespace

ImportForm::ImportForm(TForm1& form1, const std::string& source) : SecondaryForm(form1) {
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Импорт результатов"));
    BecomeResizableDialog();
    resize(900, 640);

    // The steps keep the order the widgets are made in: it is the order of the focus chain.
    MakeControls();
    MakeHistoryControls();
    LayOut();
    Connect();
    LoadSource(source);
}

void ImportForm::MakeControls() {
    SourceEdit = new QLineEdit(this);
    SourceEdit->setObjectName(QStringLiteral("SourceEdit"));
    SourceEdit->setReadOnly(true);
    BrowseButton = new QPushButton(QStringLiteral("Обзор…"), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));

    EncodingBox = Choices<SourceEncoding>(this, "EncodingBox", EncodingChoices, true);
    DelimiterBox = Choices<char>(this, "DelimiterBox", DelimiterChoices, true);
    HeaderBox = Choices<bool>(this, "HeaderBox", HeaderChoices, true);
    // The order's table holds its own "Авто".
    OrderBox = Choices<DrawOrder>(this, "OrderBox", OrderChoices, false);
    DatesBox = Choices<DateOrder>(this, "DatesBox", DateOrderChoices, false);
    DatesBox->setToolTip(QStringLiteral("Что идёт в датах первым: год, день или месяц. «Авто» — "
                                        "как решают данные; выбор нужен, когда они не решают."));
    NumbersEdit = new QLineEdit(this);
    NumbersEdit->setObjectName(QStringLiteral("NumbersEdit"));
    NumbersEdit->setToolTip(QStringLiteral(
        "Номера или названия столбцов через запятую, диапазоны (3-8); «2:1-5» — числа с 1-го "
        "по 5-е в ячейке столбца 2. Пусто — как найдено."));
    NSpin = new QSpinBox(this);
    NSpin->setObjectName(QStringLiteral("NSpin"));
    NSpin->setRange(0, MaxN);
    LastSpin = new QSpinBox(this);
    LastSpin->setObjectName(QStringLiteral("LastSpin"));
    LastSpin->setRange(1, ImportWindow);
    LastSpin->setValue(ImportWindow);
    UntilEdit = new QLineEdit(this);
    UntilEdit->setObjectName(QStringLiteral("UntilEdit"));
    UntilEdit->setPlaceholderText(QStringLiteral("последние тиражи"));
    TargetEdit = new QLineEdit(this);
    TargetEdit->setObjectName(QStringLiteral("TargetEdit"));
    SecondNumbersEdit = new QLineEdit(this);
    SecondNumbersEdit->setObjectName(QStringLiteral("SecondNumbersEdit"));
    SecondNumbersEdit->setPlaceholderText(QStringLiteral("нет"));
    SecondNumbersEdit->setToolTip(QStringLiteral(
        "Числа второго поля игры, которое тянется отдельно (например, 1 из 26), как основные "
        "числа: «11» — столбец 11, «2:6» — шестое число в ячейке столбца 2. Их файл тиражей "
        "пишется рядом с основным, с теми же номерами тиражей."));
    SecondTargetEdit = new QLineEdit(this);
    SecondTargetEdit->setObjectName(QStringLiteral("SecondTargetEdit"));
    SecondTargetEdit->setEnabled(false);

    Preview = new QTableWidget(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->verticalHeader()->setDefaultSectionSize(18);
    Summary = new QPlainTextEdit(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setReadOnly(true);
    Summary->setMaximumHeight(150);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
}

void ImportForm::MakeHistoryControls() {
    // Made after the buttons, so that the draws file's tab order is as it was.
    HistoryCheck = new QCheckBox(QStringLiteral("в историю тиражей:"), this);
    HistoryCheck->setObjectName(QStringLiteral("HistoryCheck"));
    HistoryCheck->setToolTip(QStringLiteral(
        "Добавить все тиражи файла в историю (создаётся, если её нет) вместо файла тиражей: уже "
        "записанные тиражи не повторяются, а тираж, записанный с другими числами, отвергает весь "
        "файл."));
    // The history imported into last, while it is there; else a new one beside the source.
    const QString lastHistory = QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
                                    .value(HistoryKey())
                                    .toString();
    HistoryEdit = new QLineEdit(!lastHistory.isEmpty() && QFileInfo(lastHistory).isFile()
                                    ? lastHistory
                                    : QStringLiteral("история.tarvelo"),
                                this);
    HistoryEdit->setObjectName(QStringLiteral("HistoryEdit"));
    HistoryEdit->setEnabled(false);
    HistoryBrowseButton = new QPushButton(QStringLiteral("Обзор…"), this);
    HistoryBrowseButton->setObjectName(QStringLiteral("HistoryBrowseButton"));
    HistoryBrowseButton->setEnabled(false);
    HistoryGameEdit = new QLineEdit(this);
    HistoryGameEdit->setObjectName(QStringLiteral("HistoryGameEdit"));
    HistoryGameEdit->setPlaceholderText(QStringLiteral("по виду игры"));
    HistoryGameEdit->setToolTip(
        QStringLiteral("Игра истории. Пусто — игра истории с тем же числом номеров в тираже, а "
                       "если её нет — новая игра, названная по её виду: «6 из 49»."));
    HistoryGameEdit->setEnabled(false);
}

void ImportForm::LayOut() {
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(SourceEdit, 1);
    sourceRow->addWidget(BrowseButton);
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Кодировка:"), EncodingBox);
    left->addRow(QStringLiteral("Разделитель:"), DelimiterBox);
    left->addRow(QStringLiteral("Заголовок:"), HeaderBox);
    left->addRow(QStringLiteral("Порядок:"), OrderBox);
    left->addRow(QStringLiteral("Даты:"), DatesBox);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Основные числа:"), NumbersEdit);
    right->addRow(QStringLiteral("N (0 — авто):"), NSpin);
    right->addRow(QStringLiteral("Тиражей:"), LastSpin);
    right->addRow(QStringLiteral("До даты:"), UntilEdit);
    right->addRow(QStringLiteral("Второе поле:"), SecondNumbersEdit);
    auto* settings = new QHBoxLayout;
    settings->addLayout(left, 1);
    settings->addLayout(right, 1);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(new QLabel(QStringLiteral("Файл тиражей:"), this));
    targetRow->addWidget(TargetEdit, 1);
    targetRow->addWidget(new QLabel(QStringLiteral("Второе поле:"), this));
    targetRow->addWidget(SecondTargetEdit, 1);
    auto* historyRow = new QHBoxLayout;
    historyRow->addWidget(HistoryCheck);
    historyRow->addWidget(HistoryEdit, 1);
    historyRow->addWidget(HistoryBrowseButton);
    historyRow->addWidget(new QLabel(QStringLiteral("Игра:"), this));
    historyRow->addWidget(HistoryGameEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sourceRow);
    layout->addLayout(settings);
    layout->addWidget(Preview, 1);
    layout->addWidget(Summary);
    layout->addLayout(targetRow);
    layout->addLayout(historyRow);
    layout->addLayout(buttons);
}

void ImportForm::Connect() {
    for (QComboBox* box : {EncodingBox, DelimiterBox, HeaderBox, OrderBox, DatesBox})
        connect(box, &QComboBox::currentIndexChanged, this, &ImportForm::Replan);
    for (QSpinBox* spin : {NSpin, LastSpin})
        connect(spin, &QSpinBox::valueChanged, this, &ImportForm::Replan);
    for (QLineEdit* edit : {NumbersEdit, UntilEdit, SecondNumbersEdit})
        connect(edit, &QLineEdit::editingFinished, this, &ImportForm::Replan);
    connect(BrowseButton, &QPushButton::clicked, this, &ImportForm::BrowseClick);
    connect(OkButton, &QPushButton::clicked, this, &ImportForm::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &ImportForm::CancelClick);
    connect(HistoryBrowseButton, &QPushButton::clicked, this, &ImportForm::HistoryBrowseClick);
    // A history takes every draw, so the plan is made again.
    connect(HistoryCheck, &QCheckBox::toggled, this, &ImportForm::Replan);
}

void ImportForm::LoadSource(const std::string& source) {
    std::string bytes;
    if (!form1_.Guarded([&] { bytes = ReadFileBytes(source, MaxSourceBytes); }))
        return;
    source_ = source;
    bytes_ = std::move(bytes);
    SourceEdit->setText(Q(source));
    TargetEdit->setText(Q(DefaultDrawsFileName(source)));
    Replan();
}

ImportSettings ImportForm::Settings() const {
    ImportSettings settings;
    settings.Read.Encoding = Chosen<SourceEncoding>(EncodingBox, EncodingChoices);
    settings.Read.Delimiter = Chosen<char>(DelimiterBox, DelimiterChoices);
    settings.Read.Header = Chosen<bool>(HeaderBox, HeaderChoices);
    settings.Order = OrderChoices[static_cast<size_t>(std::max(0, OrderBox->currentIndex()))].Value;
    settings.Dates =
        DateOrderChoices[static_cast<size_t>(std::max(0, DatesBox->currentIndex()))].Value;
    settings.Numbers = NumbersEdit->text().toStdString();
    settings.N = NSpin->value();
    settings.Last = LastSpin->value();
    settings.Until = UntilEdit->text().toStdString();
    settings.SecondNumbers = SecondNumbersEdit->text().toStdString();
    settings.Whole = HistoryCheck->isChecked();
    return settings;
}

void ImportForm::Replan() {
    if (source_.empty())
        return;
    plan_ = PlanImport(bytes_, Settings());
    ShowPlan();
}

void ImportForm::ShowPlan() {
    ShowFound();
    FillPreview();
    ShowSummary();
}

// What "Авто" found, shown beside it.
void ImportForm::ShowFound() {
    const SourceTable& table = plan_.Table;
    EncodingBox->setItemText(0, QStringLiteral("Авто: ") + Q(EncodingName(table.Encoding)));
    DelimiterBox->setItemText(0, QStringLiteral("Авто: ") + Q(DelimiterName(table.Delimiter)));
    HeaderBox->setItemText(
        0, QStringLiteral("Авто: ") +
               Q(std::string(ChoiceByValue<bool>(HeaderChoices, table.Header)->Label)));
    const auto* resolved = ChoiceByValue<DrawOrder>(OrderChoices, plan_.Order);
    OrderBox->setItemText(0, QStringLiteral("Авто") +
                                 (plan_.OrderText.empty() || plan_.Order == DrawOrder::Auto
                                      ? QString()
                                      : QStringLiteral(": ") + Q(std::string(resolved->Label))));
    DatesBox->setItemText(0, QStringLiteral("Авто") +
                                 (plan_.Dates && plan_.DateColumn >= 0
                                      ? QStringLiteral(": ") + Q(DateFormatName(*plan_.Dates))
                                      : QString()));
    NumbersEdit->setPlaceholderText(Q(NumberPicksText(plan_.Picks)));
    NSpin->setSpecialValueText(QStringLiteral("авто") + (plan_.N > 0 && !plan_.NGiven
                                                             ? QStringLiteral(" (%1)").arg(plan_.N)
                                                             : QString()));
}

void ImportForm::FillPreview() {
    const SourceTable& table = plan_.Table;
    std::set<int> picked;
    for (const NumberPick& pick : plan_.Picks)
        picked.insert(pick.Column);
    const PlanPreview preview = PreviewPlan(plan_, PreviewRows);
    const int columns = preview.Columns;
    Preview->clear();
    Preview->setColumnCount(columns + 1);
    Preview->setRowCount(static_cast<int>(preview.Rows.size()));
    QStringList headers{QStringLiteral("Замечание")};
    for (int c = 0; c < columns; ++c)
        headers << (static_cast<size_t>(c) < table.Names.size() &&
                            !table.Names[static_cast<size_t>(c)].empty()
                        ? QStringLiteral("%1: %2").arg(c + 1).arg(
                              Shown(table.Names[static_cast<size_t>(c)]))
                        : QString::number(c + 1));
    Preview->setHorizontalHeaderLabels(headers);
    QStringList lines;
    for (int at = 0; at < static_cast<int>(preview.Rows.size()); ++at) {
        const PreviewRow& shown = preview.Rows[static_cast<size_t>(at)];
        if (shown.Row < 0) {
            lines << QStringLiteral("…");
            auto* item = new QTableWidgetItem(
                QStringLiteral("… не показано: %1").arg(Q(CountOf(shown.LeftOut, SourceRows))));
            item->setForeground(Qt::gray);
            item->setToolTip(item->text());
            Preview->setItem(at, 0, item);
            continue;
        }
        const auto row = static_cast<size_t>(shown.Row);
        lines << QString::number(shown.Line);
        const bool isTaken = shown.Mark == PreviewMark::Taken;
        const bool refused = shown.Mark == PreviewMark::Refused;
        const QString note = Q(shown.Note);
        auto* noteItem = new QTableWidgetItem(note);
        // The column is narrow; the whole remark shows on hover.
        noteItem->setToolTip(note);
        if (refused)
            noteItem->setForeground(Qt::red);
        else if (!isTaken && !note.isEmpty())
            noteItem->setForeground(Qt::gray);
        if (isTaken)
            noteItem->setBackground(QColor(0xDD, 0xF4, 0xDD));
        Preview->setItem(at, 0, noteItem);
        for (int c = 0; c < static_cast<int>(table.Width(row)); ++c) {
            auto* item = new QTableWidgetItem(Shown(table.Cell(row, static_cast<size_t>(c))));
            if (picked.contains(c))
                item->setBackground(isTaken ? QColor(0xC8, 0xEC, 0xD0) : QColor(0xE0, 0xF0, 0xFF));
            if (refused)
                item->setForeground(Qt::red);
            Preview->setItem(at, c + 1, item);
        }
    }
    Preview->setVerticalHeaderLabels(lines);
    Preview->resizeColumnsToContents();
    for (int c = 0; c < Preview->columnCount(); ++c)
        Preview->setColumnWidth(c, std::min(Preview->columnWidth(c), 240));
    // The draws taken are what the user checks: the view opens on the first of them.
    // Once the window is laid out: the first plan is made before it is shown.
    if (const int firstTaken = preview.FirstTaken; firstTaken >= 0)
        QTimer::singleShot(0, Preview, [view = Preview, firstTaken] {
            if (QTableWidgetItem* item = view->item(firstTaken, 0))
                view->scrollToItem(item, QAbstractItemView::PositionAtTop);
        });
}

void ImportForm::ShowSummary() {
    // A refusal comes first, above the list of skipped rows.
    QStringList summary;
    if (!plan_.Ok())
        summary << Q(plan_.Error) << QString();
    for (const std::string& line : ImportSummary(plan_))
        if (plan_.Ok() || line != plan_.Error)
            summary << Q(line);
    Summary->setPlainText(summary.join(QLatin1Char('\n')));
    OkButton->setEnabled(plan_.Ok());
    // The second pool's file is named beside the main one once its columns are given.
    const bool second = !SecondNumbersEdit->text().trimmed().isEmpty();
    const bool history = HistoryCheck->isChecked();
    // A history keeps every draw and the second field itself: no draws file is written.
    TargetEdit->setEnabled(!history);
    LastSpin->setEnabled(!history);
    HistoryEdit->setEnabled(history);
    HistoryBrowseButton->setEnabled(history);
    HistoryGameEdit->setEnabled(history);
    SecondTargetEdit->setEnabled(second && !history);
    if (second && SecondTargetEdit->text().isEmpty())
        SecondTargetEdit->setText(Q(DefaultSecondFileName(TargetEdit->text().toStdString())));
}

void ImportForm::BrowseClick() {
    if (const auto chosen = form1_.RunOpenDialog("Импорт результатов"))
        LoadSource(*chosen);
}

void ImportForm::OkClick() {
    Replan(); // a field still being edited counts
    // A bare name goes beside the source.
    const auto beside = [&](const QLineEdit* edit) {
        std::filesystem::path path = edit->text().toStdString();
        if (path.is_relative() && !path.empty())
            path = std::filesystem::path(source_).parent_path() / path;
        return path;
    };
    if (HistoryCheck->isChecked()) {
        HistoryDone done{
            beside(HistoryEdit).string(), HistoryGameEdit->text().trimmed().toStdString(), {}};
        if (!form1_.Guarded(
                [&] { done.Counts = ImportIntoHistory(plan_, source_, done.History, done.Game); }))
            return;
        QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
            .setValue(HistoryKey(), QFileInfo(Q(done.History)).absoluteFilePath());
        historyDone_ = std::move(done);
        Done();
        form1_.Guarded([&] {
            OpenHistory(form1_.State(), form1_, historyDone_->History, historyDone_->Game);
        });
        emit form1_.StateChanged();
        return;
    }
    const std::filesystem::path target = beside(TargetEdit);
    const std::string second = plan_.HasSecond() ? beside(SecondTargetEdit).string() : "";
    if (!form1_.Guarded([&] { WriteImportedDraws(plan_, source_, target.string(), second); }))
        return;
    secondWritten_ = Q(second);
    Done();
    form1_.Guarded([&] { OpenDrawsFile(form1_.State(), form1_, target.string()); });
    emit form1_.StateChanged();
}

void ImportForm::HistoryBrowseClick() {
    if (const auto chosen = form1_.RunOpenDialog(HistoryDialogTitle))
        HistoryEdit->setText(Q(*chosen));
}

void ImportForm::CancelClick() {
    Done();
}

void ImportForm::Done() {
    BackToMain();
    deleteLater();
}

void ImportForm::closeEvent(QCloseEvent* event) {
    SecondaryForm::closeEvent(event);
    deleteLater();
}

} // namespace tarvelo
