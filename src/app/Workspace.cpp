#include "app/Workspace.h"

#include "app/Fonts.h"
#include "app/OddsRunner.h"
#include "app/Placement.h"
#include "app/TicketsEditor.h"
#include "app/Unit1_copy.h"
#include "app/WheelForm.h"
#include "archive/AppState.h"
#include "base/Plural.h"
#include "popularity/Messages.h"
#include "popularity/SavedModel.h"
#include "tickets/Game.h"
#include "tickets/GameFolders.h"
#include "tickets/TicketsCommands.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace tarvelo {

namespace {

constexpr int MinimumWidth = 220;
constexpr int MinimumHeight = 420;

QSettings Store() {
    return QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
}

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::optional<GameProfile> TryLoad(const QString& path) {
    try {
        return LoadGameProfile(path.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool Fits(const GameProfile& game, const AppState& state) {
    return state.FileLoaded == 1 && game.K == state.Archive.K && game.N == state.Archive.N;
}

QLabel* Line(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

Workspace::Workspace(TForm1& form1, TicketsEditor& editor) : form1_(form1), editor_(editor) {
    setObjectName(QStringLiteral("Workspace"));
    setWindowTitle(QStringLiteral("Рабочее место игрока"));
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(ArialFont(11));
    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(460, 560);

    Draws = Line(this, "Draws");
    Game = Line(this, "Game");
    Tickets = Line(this, "Tickets");
    Popularity = Line(this, "Popularity");
    GameBox = new QComboBox(this);
    GameBox->setObjectName(QStringLiteral("GameBox"));
    GameBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    GameBox->setMinimumContentsLength(12);
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    EditorButton = button("EditorButton", QStringLiteral("Билеты…"));
    CheckButton = button("CheckButton", QStringLiteral("Проверить"));
    CheckButton->setToolTip(QStringLiteral("Проверить билеты по истории открытых тиражей"));
    OddsButton = button("OddsButton", QStringLiteral("Шансы"));
    WheelButton = button("WheelButton", QStringLiteral("Колесо…"));
    PopularityButton = button("PopularityButton", QStringLiteral("Модель популярности…"));
    PopularityButton->setToolTip(
        QStringLiteral("Модель, сохранённая tarvelo-cli popularity --save: шансы и проверка "
                       "добавят выигрыш ставок в делимых разрядах с ней"));
    NoPopularityButton = button("NoPopularityButton", QStringLiteral("Без модели"));
    Result = new QPlainTextEdit(this);
    Result->setObjectName(QStringLiteral("Result"));
    Result->setReadOnly(true);
    Result->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Result->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Result->setPlaceholderText(
        QStringLiteral("Здесь будет итог проверки или шансов: тот же текст, что в главном окне."));

    auto* facts = new QGridLayout;
    facts->addWidget(new QLabel(QStringLiteral("Тиражи:"), this), 0, 0, Qt::AlignTop);
    facts->addWidget(Draws, 0, 1);
    facts->addWidget(new QLabel(QStringLiteral("Игра:"), this), 1, 0, Qt::AlignVCenter);
    facts->addWidget(GameBox, 1, 1);
    facts->addWidget(Game, 2, 1);
    facts->addWidget(new QLabel(QStringLiteral("Билеты:"), this), 3, 0, Qt::AlignTop);
    facts->addWidget(Tickets, 3, 1);
    facts->addWidget(new QLabel(QStringLiteral("Популярность:"), this), 4, 0, Qt::AlignTop);
    facts->addWidget(Popularity, 4, 1);
    facts->setColumnStretch(1, 1);
    // Two rows, so that the window stays narrow enough to stand beside the main one.
    auto* actions = new QGridLayout;
    actions->addWidget(EditorButton, 0, 0);
    actions->addWidget(WheelButton, 0, 1);
    actions->addWidget(CheckButton, 1, 0);
    actions->addWidget(OddsButton, 1, 1);
    actions->addWidget(PopularityButton, 2, 0);
    actions->addWidget(NoPopularityButton, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(facts);
    layout->addLayout(actions);
    layout->addWidget(Result, 1);

    connect(EditorButton, &QPushButton::clicked, this, [this] {
        // A part of this window: over it, not over the main window.
        editor_.PlaceAt(pos() + QPoint(0, Result->y()), width());
        editor_.ShowWindow();
    });
    connect(CheckButton, &QPushButton::clicked, this, [this] {
        form1_.CheckTicketsClick();
        ShowResult();
    });
    connect(OddsButton, &QPushButton::clicked, this, [this] {
        form1_.TicketsOddsClick();
        oddsAsked_ = form1_.Odds().Running();
        if (!oddsAsked_)
            ShowResult();
    });
    // The chances end later, on the worker: their text comes when they do.
    connect(&form1_.Odds(), &OddsRunner::Finished, this, [this] {
        if (oddsAsked_)
            ShowResult();
        oddsAsked_ = false;
    });
    connect(WheelButton, &QPushButton::clicked, &form1_, &TForm1::WheelClick);
    connect(PopularityButton, &QPushButton::clicked, this, &Workspace::ChoosePopularity);
    connect(NoPopularityButton, &QPushButton::clicked, this, [this] {
        QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
            .remove(QStringLiteral("Tickets/Popularity"));
        Refresh();
    });
    connect(GameBox, &QComboBox::activated, this, &Workspace::GameActivated);
    connect(&form1_, &TForm1::StateChanged, this, &Workspace::Refresh);
    connect(&form1_, &TForm1::TicketsGameChosen, this, &Workspace::Refresh);
    connect(editor_.Text, &QPlainTextEdit::textChanged, this, &Workspace::Refresh);

    // First in the menu: the place where the rest of it comes together.
    QMenu* menu = form1_.Menus().Tickets;
    auto* open = new QAction(QStringLiteral("Рабочее место…"), menu);
    open->setObjectName(QStringLiteral("WorkspaceAction"));
    connect(open, &QAction::triggered, this, &Workspace::ShowWindow);
    menu->insertAction(form1_.Menus().TicketsGame, open);
    Refresh();
}

Workspace::~Workspace() {
    if (isVisible())
        SaveGeometry();
}

void Workspace::ShowWindow() {
    if (!placed_) {
        Place();
        placed_ = true;
    }
    Refresh();
    form1_.ShowOver(this);
}

bool Workspace::event(QEvent* event) {
    // A profile edited or the editor's tickets changed while the window was behind.
    if (event->type() == QEvent::WindowActivate)
        Refresh();
    return QWidget::event(event);
}

void Workspace::Refresh() {
    const AppState& state = form1_.State();
    const DrawArchive& a = state.Archive;
    if (state.FileLoaded == 1 && a.DrawCount > 0) {
        const QString file = form1_.LoadedFile().isEmpty()
                                 ? QStringLiteral("(без имени)")
                                 : QFileInfo(form1_.LoadedFile()).fileName();
        Draws->setText(QStringLiteral("%1 — %2 из %3, %4, с №%5 по №%6")
                           .arg(file)
                           .arg(a.K)
                           .arg(a.N)
                           .arg(Q(CountOf(a.DrawCount, DrawsNominative)))
                           .arg(a.Rows[1].DrawNo)
                           .arg(a.Rows[static_cast<size_t>(a.DrawCount)].DrawNo));
    } else {
        Draws->setText(QStringLiteral("не открыты («Файл» → «Открыть»)"));
    }
    FillGames();

    const TicketsOptions options = form1_.TicketsChoice();
    const QString gameFile = Q(options.GameFile);
    if (gameFile.isEmpty()) {
        Game->setText(QStringLiteral("не выбрана: выберите профиль игры в списке"));
    } else if (const std::optional<GameProfile> game = TryLoad(gameFile)) {
        const QFileInfo info(gameFile);
        QString fit;
        if (state.FileLoaded != 1)
            fit = QStringLiteral("тиражи не открыты");
        else if (Fits(*game, state))
            fit = QStringLiteral("подходит к открытым тиражам");
        else
            fit = QStringLiteral("НЕ подходит к открытым тиражам %1 из %2").arg(a.K).arg(a.N);
        Game->setText(Q(GameLine(*game)) +
                      QStringLiteral("\nПрофиль %1 от %2; %3.")
                          .arg(info.fileName())
                          .arg(info.lastModified().toString(QStringLiteral("dd.MM.yyyy")))
                          .arg(fit));
    } else {
        Game->setText(QStringLiteral("профиль %1 не читается: выберите другой")
                          .arg(QFileInfo(gameFile).fileName()));
    }
    if (!options.TypedTickets && options.TicketsFile.empty())
        Tickets->setText(QStringLiteral("не заданы: введите их в «Билеты…» или сохраните колесо; "
                                        "иначе команды спросят файл"));
    else
        Tickets->setText(Q(TicketsSourceLine(options)).mid(QStringLiteral("Билеты: ").size()));
    Popularity->setText(
        options.PopularityModel.empty()
            ? QStringLiteral("без модели: другие игроки считаются выбирающими числа наугад")
            : QStringLiteral("модель %1: шансы и проверка добавят множитель других "
                             "победителей каждой ставки в делимых разрядах")
                  .arg(QFileInfo(Q(options.PopularityModel)).fileName()));
    NoPopularityButton->setEnabled(!options.PopularityModel.empty());
}

void Workspace::ChoosePopularity() {
    const auto chosen = form1_.RunOpenDialog(popularity_messages::PopularityDialogTitle);
    // A file that is no model is refused now, not at the next odds.
    if (!chosen || !form1_.Guarded([&] { LoadPopularityModel(*chosen); }))
        return;
    QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
        .setValue(QStringLiteral("Tickets/Popularity"), Q(*chosen));
    Refresh();
}

void Workspace::FillGames() {
    const AppState& state = form1_.State();
    const QString chosen = Q(form1_.TicketsChoice().GameFile);
    struct Offer {
        QString file;
        QString text;
        bool fits = false;
    };
    std::vector<Offer> offers;
    const std::vector<ShippedGame> shipped =
        ShippedGames(GameFolders(QCoreApplication::applicationDirPath().toStdString()));
    bool chosenListed = chosen.isEmpty();
    for (const ShippedGame& entry : shipped) {
        const QString file = Q(entry.File.string());
        const std::optional<GameProfile> game = TryLoad(file);
        if (!game)
            continue;
        chosenListed = chosenListed || QFileInfo(file) == QFileInfo(chosen);
        offers.push_back(
            {file, Q(game->Name) + QStringLiteral(" (") + Q(entry.Name) + QStringLiteral(")"),
             Fits(*game, state)});
    }
    if (!chosenListed) {
        const std::optional<GameProfile> game = TryLoad(chosen);
        offers.insert(offers.begin(), {chosen,
                                       (game ? Q(game->Name) : QString()) + QStringLiteral(" (") +
                                           QFileInfo(chosen).fileName() + QStringLiteral(")"),
                                       game && Fits(*game, state)});
    }
    // The profiles of the loaded K из N first.
    std::stable_sort(offers.begin(), offers.end(),
                     [](const Offer& a, const Offer& b) { return a.fits && !b.fits; });
    filling_ = true;
    GameBox->clear();
    offered_.clear();
    if (chosen.isEmpty())
        GameBox->addItem(QStringLiteral("— игра не выбрана —"));
    for (const Offer& offer : offers) {
        GameBox->addItem((offer.fits ? QStringLiteral("✓ ") : QString()) + offer.text, offer.file);
        offered_.push_back(offer.file);
        if (!chosen.isEmpty() && QFileInfo(offer.file) == QFileInfo(chosen))
            GameBox->setCurrentIndex(GameBox->count() - 1);
    }
    GameBox->addItem(QStringLiteral("Другой профиль…"));
    filling_ = false;
}

void Workspace::GameActivated(int index) {
    if (filling_)
        return;
    const QString file = GameBox->itemData(index).toString();
    if (index == GameBox->count() - 1)
        form1_.TicketsGameClick();
    else if (!file.isEmpty())
        form1_.ChooseGameFile(file);
    Refresh();
}

void Workspace::ShowResult() {
    Result->setPlainText(form1_.MemoLines().join(QLatin1Char('\n')));
}

void Workspace::Place() {
    const QScreen* screen = form1_.screen();
    if (!screen)
        return;
    const QMargins frame = FrameMargins(*this, form1_);
    const QByteArray saved =
        Store().value(ScreenKey(QStringLiteral("Workspace"), *screen)).toByteArray();
    const QRect room = screen->availableGeometry();
    const QRect main = form1_.frameGeometry();
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        // At the screen's right edge, as wide as the room the main window leaves there once it
        // stands at the left edge.
        const int spare = room.width() - main.width() - frame.left() - frame.right();
        const int width = std::clamp(spare, MinimumWidth, std::max(MinimumWidth, this->width()));
        resize(width, std::min(this->height(), room.height() - frame.top() - frame.bottom()));
        move(room.right() + 1 - width - frame.left() - frame.right(), main.top());
    }
    KeepOnScreen(*this, *screen, frame, {MinimumWidth, MinimumHeight});
    // The main window steps aside, as far as the screen lets it, rather than be covered; its size
    // and layout stay.
    const QRect mine(pos(), size().grownBy(frame));
    if (mine.intersects(main)) {
        const int x = mine.center().x() >= main.center().x()
                          ? std::max(room.left(), mine.left() - main.width())
                          : std::min(room.right() + 1 - main.width(), mine.right() + 1);
        form1_.move(x, main.top());
    }
}

void Workspace::SaveGeometry() const {
    if (const QScreen* screen = this->screen())
        Store().setValue(ScreenKey(QStringLiteral("Workspace"), *screen), saveGeometry());
}

void Workspace::hideEvent(QHideEvent* event) {
    SaveGeometry();
    QWidget::hideEvent(event);
}

} // namespace tarvelo
