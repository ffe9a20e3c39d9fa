#include "app/ChartsWindow.h"

#include "app/CheckMenu.h"
#include "app/Fonts.h"
#include "app/Unit1_copy.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

constexpr const char* PngFilter = "Рисунок PNG (*.png)";
constexpr const char* SvgFilter = "Рисунок SVG (*.svg)";

} // namespace

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartView::SetChart(ChartData chart) {
    chart_ = std::move(chart);
    update();
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintChart(painter, chart_, size());
}

ChartsWindow::ChartsWindow(TForm1& form1) : form1_(form1) {
    setObjectName(QStringLiteral("ChartsForm"));
    setWindowTitle(QStringLiteral("Графики"));
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(ArialFont(12));
    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(900, 620);

    auto* label = new QLabel(QStringLiteral("График:"), this);
    Chooser = new QComboBox(this);
    Chooser->setObjectName(QStringLiteral("Chooser"));
    Chooser->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(Chooser);
    SaveButton = new QPushButton(QStringLiteral("Сохранить…"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    CopyButton = new QPushButton(QStringLiteral("Копировать"), this);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    View = new ChartView(this);
    View->setObjectName(QStringLiteral("ChartView"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(Chooser);
    bar->addStretch(1);
    bar->addWidget(SaveButton);
    bar->addWidget(CopyButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(View, 1);

    connect(Chooser, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0)
            Show(static_cast<ChartKind>(Chooser->itemData(index).toInt()));
    });
    connect(SaveButton, &QPushButton::clicked, this, &ChartsWindow::SaveClick);
    connect(CopyButton, &QPushButton::clicked, this, &ChartsWindow::CopyToClipboard);
    connect(&form1_, &TForm1::StateChanged, this, &ChartsWindow::Follow);

    // "Графики" joins the checks in their menu, after the last check.
    auto* checks = form1_.findChild<CheckMenu*>();
    QMenu* menu = checks ? checks->Menu : form1_.menuBar()->addMenu(QStringLiteral("Проверка"));
    auto* open = new QAction(QStringLiteral("Графики"), menu);
    open->setObjectName(QStringLiteral("ChartsAction"));
    connect(open, &QAction::triggered, this, &ChartsWindow::ShowWindow);
    QAction* before = nullptr;
    for (QAction* action : menu->actions())
        if (action->isSeparator()) {
            before = action;
            break;
        }
    menu->insertAction(before, open);

    View->SetChart(BuildChart(form1_.State(), ChartKind::Frequencies));
}

void ChartsWindow::ShowWindow() {
    // The first time over the middle of the main window; later where the user left it.
    if (!placed_) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(form1_.frameGeometry().center());
        move(frame.topLeft());
        placed_ = true;
    }
    form1_.ShowOver(this);
}

bool ChartsWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && isVisible() &&
        form1_.State().Revision != followed_)
        Follow();
    return QWidget::event(event);
}

void ChartsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Follow();
}

void ChartsWindow::Follow() {
    // A hidden window catches up when it is shown: no chart is computed that nobody sees.
    if (!isVisible())
        return;
    const AppState& state = form1_.State();
    followed_ = state.Revision;
    const std::vector<ChartKind> offered = AvailableCharts(state);
    filling_ = true;
    Chooser->clear();
    for (const ChartKind kind : offered)
        Chooser->addItem(QString::fromUtf8(ChartName(kind)), static_cast<int>(kind));
    filling_ = false;
    Chooser->setEnabled(!offered.empty());
    Show(FittingChart(state));
}

void ChartsWindow::Choose(ChartKind kind) {
    const int index = Chooser->findData(static_cast<int>(kind));
    if (index >= 0)
        Chooser->setCurrentIndex(index);
}

void ChartsWindow::Show(ChartKind kind) {
    const int index = Chooser->findData(static_cast<int>(kind));
    if (index >= 0 && index != Chooser->currentIndex()) {
        filling_ = true;
        Chooser->setCurrentIndex(index);
        filling_ = false;
    }
    // The bands of a long back-test take a moment the first time.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    View->SetChart(BuildChart(form1_.State(), kind));
    QApplication::restoreOverrideCursor();
    const bool drawn = View->Chart().Placeholder.empty();
    SaveButton->setEnabled(drawn);
    CopyButton->setEnabled(drawn);
}

ChartKind ChartsWindow::Current() const {
    return View->Chart().Kind;
}

std::vector<ChartKind> ChartsWindow::Offered() const {
    std::vector<ChartKind> kinds;
    for (int i = 0; i < Chooser->count(); ++i)
        kinds.push_back(static_cast<ChartKind>(Chooser->itemData(i).toInt()));
    return kinds;
}

const ChartData& ChartsWindow::Chart() const {
    return View->Chart();
}

QSize ChartsWindow::PictureSize() const {
    return View->size().expandedTo(QSize(MinimumWidth, MinimumHeight / 2));
}

void ChartsWindow::SaveClick() {
    const QString suggested = QDir::current().filePath(QStringLiteral("grafik.png"));
    std::optional<QString> path;
    if (SaveDialog) {
        path = SaveDialog(suggested);
    } else {
        QString filter = QString::fromUtf8(PngFilter);
        const QString chosen = QFileDialog::getSaveFileName(
            this, QStringLiteral("Сохранить график"), suggested,
            QString::fromUtf8(PngFilter) + QStringLiteral(";;") + QString::fromUtf8(SvgFilter),
            &filter);
        if (!chosen.isEmpty()) {
            path = chosen;
            // A name typed without an extension takes the one of the chosen format.
            if (QFileInfo(chosen).suffix().isEmpty())
                path = chosen + (filter == QString::fromUtf8(SvgFilter) ? QStringLiteral(".svg")
                                                                        : QStringLiteral(".png"));
        }
    }
    if (path)
        SaveTo(*path);
}

bool ChartsWindow::SaveTo(const QString& path) {
    QString error;
    if (SaveChart(View->Chart(), PictureSize(), path, &error))
        return true;
    form1_.ShowError(error);
    return false;
}

void ChartsWindow::CopyToClipboard() {
    auto* data = new QMimeData;
    data->setImageData(RenderChart(View->Chart(), PictureSize()));
    data->setData(QStringLiteral("image/svg+xml"), RenderChartSvg(View->Chart(), PictureSize()));
    QApplication::clipboard()->setMimeData(data);
}

} // namespace tarvelo
