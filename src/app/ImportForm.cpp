#include "app/ImportForm.h"

#include "app/Unit1_copy.h"
#include "archive/Loader.h"
#include "textio/TextFile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <set>

namespace tarvelo {

namespace {

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QComboBox* Choices(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

} // namespace

ImportForm::ImportForm(TForm1& form1, const std::string& source) : SecondaryForm(form1) {
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Импорт результатов"));
    // A dialog, so that the window manager is told its transient parent (WM_TRANSIENT_FOR).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 640);

    SourceEdit = new QLineEdit(this);
    SourceEdit->setObjectName(QStringLiteral("SourceEdit"));
    SourceEdit->setReadOnly(true);
    BrowseButton = new QPushButton(QStringLiteral("Обзор…"), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));

    EncodingBox =
        Choices(this, "EncodingBox",
                {QStringLiteral("Авто"), QStringLiteral("UTF-8"), QStringLiteral("Windows-1251"),
                 QStringLiteral("UTF-16 LE"), QStringLiteral("UTF-16 BE")});
    DelimiterBox = Choices(this, "DelimiterBox",
                           {QStringLiteral("Авто"), QStringLiteral("запятая"),
                            QStringLiteral("точка с запятой"), QStringLiteral("табуляция"),
                            QStringLiteral("пробелы")});
    HeaderBox = Choices(this, "HeaderBox",
                        {QStringLiteral("Авто"), QStringLiteral("есть"), QStringLiteral("нет")});
    OrderBox = Choices(this, "OrderBox",
                       {QStringLiteral("Авто"), QStringLiteral("от старых к новым"),
                        QStringLiteral("от новых к старым"), QStringLiteral("по дате")});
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

    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(SourceEdit, 1);
    sourceRow->addWidget(BrowseButton);
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Кодировка:"), EncodingBox);
    left->addRow(QStringLiteral("Разделитель:"), DelimiterBox);
    left->addRow(QStringLiteral("Заголовок:"), HeaderBox);
    left->addRow(QStringLiteral("Порядок:"), OrderBox);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Основные числа:"), NumbersEdit);
    right->addRow(QStringLiteral("N (0 — авто):"), NSpin);
    right->addRow(QStringLiteral("Тиражей:"), LastSpin);
    right->addRow(QStringLiteral("До даты:"), UntilEdit);
    auto* settings = new QHBoxLayout;
    settings->addLayout(left, 1);
    settings->addLayout(right, 1);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(new QLabel(QStringLiteral("Файл тиражей:"), this));
    targetRow->addWidget(TargetEdit, 1);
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
    layout->addLayout(buttons);

    for (QComboBox* box : {EncodingBox, DelimiterBox, HeaderBox, OrderBox})
        connect(box, &QComboBox::currentIndexChanged, this, &ImportForm::Replan);
    for (QSpinBox* spin : {NSpin, LastSpin})
        connect(spin, &QSpinBox::valueChanged, this, &ImportForm::Replan);
    for (QLineEdit* edit : {NumbersEdit, UntilEdit})
        connect(edit, &QLineEdit::editingFinished, this, &ImportForm::Replan);
    connect(BrowseButton, &QPushButton::clicked, this, &ImportForm::BrowseClick);
    connect(OkButton, &QPushButton::clicked, this, &ImportForm::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &ImportForm::CancelClick);

    LoadSource(source);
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
    static constexpr SourceEncoding Encodings[] = {SourceEncoding::Utf8, SourceEncoding::Cp1251,
                                                   SourceEncoding::Utf16Le,
                                                   SourceEncoding::Utf16Be};
    static constexpr char Delimiters[] = {',', ';', '\t', BlankRuns};
    static constexpr DrawOrder Orders[] = {DrawOrder::Auto, DrawOrder::OldestFirst,
                                           DrawOrder::NewestFirst, DrawOrder::ByDate};
    ImportSettings settings;
    if (const int i = EncodingBox->currentIndex(); i > 0)
        settings.read.encoding = Encodings[i - 1];
    if (const int i = DelimiterBox->currentIndex(); i > 0)
        settings.read.delimiter = Delimiters[i - 1];
    if (const int i = HeaderBox->currentIndex(); i > 0)
        settings.read.header = i == 1;
    settings.order = Orders[std::max(0, OrderBox->currentIndex())];
    settings.numbers = NumbersEdit->text().toStdString();
    settings.n = NSpin->value();
    settings.last = LastSpin->value();
    settings.until = UntilEdit->text().toStdString();
    return settings;
}

void ImportForm::Replan() {
    if (source_.empty())
        return;
    plan_ = PlanImport(bytes_, Settings());
    ShowPlan();
}

void ImportForm::ShowPlan() {
    const SourceTable& table = plan_.table;
    // What "Авто" found, shown beside it.
    EncodingBox->setItemText(0, QStringLiteral("Авто: ") + Q(EncodingName(table.encoding)));
    DelimiterBox->setItemText(0, QStringLiteral("Авто: ") + Q(DelimiterName(table.delimiter)));
    HeaderBox->setItemText(0, QStringLiteral("Авто: ") +
                                  (table.header ? QStringLiteral("есть") : QStringLiteral("нет")));
    static const QString OrderNames[] = {QString(), QStringLiteral(": от старых к новым"),
                                         QStringLiteral(": от новых к старым"),
                                         QStringLiteral(": по дате")};
    OrderBox->setItemText(
        0, QStringLiteral("Авто") +
               (plan_.orderText.empty() ? QString() : OrderNames[static_cast<int>(plan_.order)]));
    NumbersEdit->setPlaceholderText(Q(NumberPicksText(plan_.picks)));
    NSpin->setSpecialValueText(QStringLiteral("авто") + (plan_.N > 0 && !plan_.nGiven
                                                             ? QStringLiteral(" (%1)").arg(plan_.N)
                                                             : QString()));

    std::set<int> picked;
    for (const NumberPick& pick : plan_.picks)
        picked.insert(pick.column);
    std::set<int> taken;
    for (const ImportedDraw& draw : plan_.draws)
        taken.insert(draw.line);
    int columns = static_cast<int>(table.names.size());
    const int rows = std::min<int>(PreviewRows, static_cast<int>(table.rows.size()));
    for (int r = 0; r < rows; ++r)
        columns =
            std::max(columns, static_cast<int>(table.rows[static_cast<size_t>(r)].cells.size()));
    Preview->clear();
    Preview->setColumnCount(columns + 1);
    Preview->setRowCount(rows);
    QStringList headers{QStringLiteral("Замечание")};
    for (int c = 0; c < columns; ++c)
        headers << (static_cast<size_t>(c) < table.names.size() &&
                            !table.names[static_cast<size_t>(c)].empty()
                        ? QStringLiteral("%1: %2").arg(c + 1).arg(
                              Q(table.names[static_cast<size_t>(c)]))
                        : QString::number(c + 1));
    Preview->setHorizontalHeaderLabels(headers);
    QStringList lines;
    for (int r = 0; r < rows; ++r) {
        const SourceRow& row = table.rows[static_cast<size_t>(r)];
        lines << QString::number(row.line);
        const auto refused = plan_.refused.find(row.line);
        QString note;
        if (refused != plan_.refused.end())
            note = Q(refused->second);
        else if (taken.contains(row.line))
            note = QStringLiteral("берётся");
        auto* noteItem = new QTableWidgetItem(note);
        if (refused != plan_.refused.end())
            noteItem->setForeground(Qt::red);
        Preview->setItem(r, 0, noteItem);
        for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
            auto* item = new QTableWidgetItem(Q(row.cells[static_cast<size_t>(c)]));
            if (picked.contains(c))
                item->setBackground(QColor(0xE0, 0xF0, 0xFF));
            if (refused != plan_.refused.end())
                item->setForeground(Qt::red);
            Preview->setItem(r, c + 1, item);
        }
    }
    Preview->setVerticalHeaderLabels(lines);
    Preview->resizeColumnsToContents();
    for (int c = 0; c < Preview->columnCount(); ++c)
        Preview->setColumnWidth(c, std::min(Preview->columnWidth(c), 240));

    // A refusal comes first, above the list of skipped rows.
    QStringList summary;
    if (!plan_.Ok())
        summary << Q(plan_.error) << QString();
    for (const std::string& line : ImportSummary(plan_))
        if (plan_.Ok() || line != plan_.error)
            summary << Q(line);
    Summary->setPlainText(summary.join(QLatin1Char('\n')));
    OkButton->setEnabled(plan_.Ok());
}

void ImportForm::BrowseClick() {
    if (const auto chosen = form1_.RunOpenDialog("Импорт результатов"))
        LoadSource(*chosen);
}

void ImportForm::OkClick() {
    Replan(); // a field still being edited counts
    // A bare name goes beside the source.
    std::filesystem::path target = TargetEdit->text().toStdString();
    if (target.is_relative())
        target = std::filesystem::path(source_).parent_path() / target;
    if (!form1_.Guarded([&] { WriteImportedDraws(plan_, source_, target.string()); }))
        return;
    Done();
    form1_.Guarded([&] { OpenDrawsFile(form1_.State(), form1_, target.string()); });
    emit form1_.StateChanged();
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
