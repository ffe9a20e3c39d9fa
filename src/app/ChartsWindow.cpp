#include "app/ChartsWindow.h"

#include "app/CheckMenu.h"
#include "app/Fonts.h"
#include "app/Placement.h"
#include "app/Unit1_copy.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

constexpr const char* PngFilter = "Рисунок PNG (*.png)";
constexpr const char* SvgFilter = "Рисунок SVG (*.svg)";
constexpr int StatusMilliseconds = 4000;
constexpr int LargestPicture = 10000;

// Within [low, high], low winning where the range is empty (a screen smaller than the window).
int Within(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

QSettings Store() {
    return QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
}

// Width and height of the PNG picture, the size shown offered first.
std::optional<QSize> AskPngSize(QWidget* parent, QSize shown) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Размер рисунка"));
    auto* layout = new QFormLayout(&dialog);
    auto* width = new QSpinBox(&dialog);
    width->setRange(ChartsWindow::MinimumWidth / 2, LargestPicture);
    width->setValue(shown.width());
    width->setSuffix(QStringLiteral(" точек"));
    auto* height = new QSpinBox(&dialog);
    height->setRange(ChartsWindow::MinimumHeight / 2, LargestPicture);
    height->setValue(shown.height());
    height->setSuffix(QStringLiteral(" точек"));
    layout->addRow(QStringLiteral("Ширина:"), width);
    layout->addRow(QStringLiteral("Высота:"), height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(width->value(), height->value());
}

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
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    // It takes the room left over and never widens the window.
    Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    View = new ChartView(this);
    View->setObjectName(QStringLiteral("ChartView"));
    statusTimer_.setSingleShot(true);
    statusTimer_.setInterval(StatusMilliseconds);
    connect(&statusTimer_, &QTimer::timeout, Status, &QLabel::clear);

    auto* bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(Chooser);
    bar->addWidget(Status, 1);
    bar->addWidget(SaveButton);
    bar->addWidget(CopyButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(View, 1);

    connect(Chooser, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || index < 0)
            return;
        const auto kind = static_cast<ChartKind>(Chooser->itemData(index).toInt());
        Store().setValue(QStringLiteral("Charts/Chart"), QString::fromUtf8(ChartKey(kind)));
        Show(kind);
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
    // Placed once; within a session it then stays where the user leaves it.
    if (!placed_) {
        Place();
        placed_ = true;
    }
    form1_.ShowOver(this);
}

void ChartsWindow::Place() {
    const QScreen* screen = form1_.screen();
    const QByteArray saved = Store().value(QStringLiteral("Charts/Geometry")).toByteArray();
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        // Kept on another or a larger screen, it may lie partly off this one.
        if (screen)
            KeepOnScreen(*this, *screen, FrameMargins(*this, form1_),
                         {MinimumWidth, MinimumHeight});
        return;
    }
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect main = form1_.frameGeometry();
    // Before it is shown this window's frame is unknown: it will be framed as the main window is.
    const QMargins frame(
        form1_.geometry().left() - main.left(), form1_.geometry().top() - main.top(),
        main.right() - form1_.geometry().right(), main.bottom() - form1_.geometry().bottom());
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const int right = room.right() - main.right();
    const int left = main.left() - room.left();
    const int height = Within(this->height(), MinimumHeight, room.height() - frameHeight);
    // Beside the main window on the side with more room, as wide as it allows; where neither side
    // has room, against that side's screen edge, so that it covers as little as it can.
    const bool onRight = right >= left;
    const int width = Within(std::min(std::max(right, left) - frameWidth, this->width()),
                             MinimumWidth, this->width());
    resize(width, height);
    int x = onRight ? main.right() + 1 : main.left() - width - frameWidth;
    x = Within(x, room.left(), room.right() + 1 - width - frameWidth);
    const int y = Within(main.top(), room.top(), room.bottom() + 1 - height - frameHeight);
    move(x, y);
}

void ChartsWindow::SaveGeometry() const {
    Store().setValue(QStringLiteral("Charts/Geometry"), saveGeometry());
}

void ChartsWindow::hideEvent(QHideEvent* event) {
    SaveGeometry();
    QWidget::hideEvent(event);
}

ChartsWindow::~ChartsWindow() {
    // The program may end with the window up: its place is kept all the same.
    if (isVisible())
        SaveGeometry();
}

void ChartsWindow::Say(const QString& text) {
    Status->setText(text);
    statusTimer_.start();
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
    // Nothing run since the file was opened: the chart the user chose last, where it is offered.
    ChartKind kind = FittingChart(state);
    if (state.LastCommand.Kind == AnalysisKind::None) {
        // Stored by its key; the settings of earlier versions hold the ChartKind's value.
        const std::optional<ChartKind> chosen =
            StoredChart(Store().value(QStringLiteral("Charts/Chart")).toString().toStdString());
        if (chosen && Chooser->findData(static_cast<int>(*chosen)) >= 0)
            kind = *chosen;
    }
    Show(kind);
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

QString ChartsWindow::SuggestedName() const {
    QString name = QString::fromUtf8(ChartName(Current()));
    const QString file = QFileInfo(form1_.LoadedFile()).completeBaseName();
    if (!file.isEmpty())
        name += QStringLiteral(" - ") + file;
    // No character that a file system of the desktops refuses.
    static const QRegularExpression Refused(QStringLiteral("[\\\\/:*?\"<>|]"));
    return name.replace(Refused, QStringLiteral("_")) + QStringLiteral(".png");
}

void ChartsWindow::SaveClick() {
    const QString suggested = QDir::current().filePath(SuggestedName());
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
    if (!path)
        return;
    std::optional<QSize> size;
    if (QFileInfo(*path).suffix().toLower() == QLatin1String("png")) {
        size = PngSizeDialog ? PngSizeDialog(PictureSize()) : AskPngSize(this, PictureSize());
        if (!size)
            return;
    }
    if (SaveTo(*path, size))
        Say(QStringLiteral("Сохранено: ") + QFileInfo(*path).fileName());
}

bool ChartsWindow::SaveTo(const QString& path, std::optional<QSize> size) {
    QString error;
    if (SaveChart(View->Chart(), size.value_or(PictureSize()), path, &error))
        return true;
    form1_.ShowError(error);
    return false;
}

void ChartsWindow::CopyToClipboard() {
    auto* data = new QMimeData;
    data->setImageData(RenderChart(View->Chart(), PictureSize()));
    data->setData(QStringLiteral("image/svg+xml"), RenderChartSvg(View->Chart(), PictureSize()));
    QApplication::clipboard()->setMimeData(data);
    Say(QStringLiteral("График скопирован в буфер обмена"));
}

} // namespace tarvelo
