/*
 * Edits tickets as plain text and, while a game is chosen, keeps a verdict for each line. A change
 * of the text or of the game leads to Recheck, which checks the whole text, keeps the verdicts in
 * lines_, passes the refused line numbers to the text's margin and fills the labels. The main
 * window reaches the editor through hooks set in the constructor: it takes the text for a tickets
 * command, asks about unsaved work before closing, and has the first refused line shown after a
 * failure. file_ and the document's modified flag decide the title and whether leaving the text
 * needs a question.
 */
#include "app/TicketsEditor.h"

#include "app/Fonts.h"
#include "app/Unit1_copy.h"
#include "textio/TextFile.h"
#include "tickets/Messages.h"
#include "tickets/TicketsCommands.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvelo {

namespace {

const QColor RefusedLine(255, 222, 222);
const QColor RefusedMark(200, 20, 20);
const QColor MarginBackground(240, 240, 240);
const QColor LineNumber(120, 120, 120);

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The strip keeps no state and hands its painting to TicketsText, because the block geometry that
// painting needs (firstVisibleBlock, blockBoundingGeometry, contentOffset) is protected in
// QPlainTextEdit. As a child of the text it is deleted with it.
class Margin : public QWidget {
  public:
    explicit Margin(TicketsText& text) : QWidget(&text), text_(text) {}
    QSize sizeHint() const override { return {text_.MarginWidth(), 0}; }

  protected:
    void paintEvent(QPaintEvent* event) override { text_.PaintMargin(event); }

  private:
    TicketsText& text_;
};

} // namespace

TicketsText::TicketsText(QWidget* parent) : QPlainTextEdit(parent), margin_(new Margin(*this)) {
    // Without wrapping a line of text takes one row on screen, so PaintMargin can give each block
    // a row one font height tall.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(MarginWidth(), 0, 0, 0); });
    // Scrolling moves the pixels already painted by dy; an update without scrolling repaints only
    // the strip beside the changed rectangle. Either way the numbers stay level with their lines.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            margin_->scroll(0, dy);
        else
            margin_->update(0, rect.y(), margin_->width(), rect.height());
    });
    // The first, empty document was there before blockCountChanged was connected, so its margin is
    // set by hand.
    setViewportMargins(MarginWidth(), 0, 0, 0);
}

int TicketsText::MarginWidth() const {
    // With 120 lines, digits 8 pixels wide and a font height of 16, the width is 6 + 8 * 3 + 16 =
    // 46 pixels.
    const int digits = static_cast<int>(QString::number(std::max(1, blockCount())).size());
    // The numbers, then room for the mark.
    return 6 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits + fontMetrics().height();
}

// The lines must come in ascending order, because PaintMargin looks them up by binary search;
// Recheck builds them that way. A call replaces the earlier marks, so an empty list removes them.
void TicketsText::SetRefused(std::vector<int> lines) {
    refused_ = std::move(lines);
    QList<QTextEdit::ExtraSelection> marks;
    for (const int line : refused_) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(RefusedLine);
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        // Block numbers start at 0 and ticket lines at 1. The cursor selects nothing: with
        // FullWidthSelection the format covers the full line the cursor stands in.
        mark.cursor = QTextCursor(document()->findBlockByNumber(line - 1));
        marks.append(mark);
    }
    setExtraSelections(marks);
    margin_->update();
}

void TicketsText::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A scroll area gets the resizes of its viewport here as well, so the strip also follows when
    // a further digit widens the margin.
    const QRect area = contentsRect();
    margin_->setGeometry(QRect(area.left(), area.top(), MarginWidth(), area.height()));
}

void TicketsText::PaintMargin(QPaintEvent* event) {
    QPainter painter(margin_);
    painter.fillRect(event->rect(), MarginBackground);
    const int height = fontMetrics().height();
    const int markWidth = height;
    // Starts at the first visible block and stops below the area to repaint, so the cost depends
    // on what is on screen and not on the length of the text.
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF shape = blockBoundingGeometry(block).translated(contentOffset());
        if (shape.top() > event->rect().bottom())
            break;
        if (!block.isVisible() || shape.bottom() < event->rect().top())
            continue;
        const int line = block.blockNumber() + 1;
        const QRect row(0, static_cast<int>(shape.top()), margin_->width(), height);
        painter.setPen(LineNumber);
        painter.drawText(row.adjusted(2, 0, -markWidth, 0), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(line));
        if (std::binary_search(refused_.begin(), refused_.end(), line)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(RefusedMark);
            // At a font height of 16 the radius is 4.48: a dot about 9 pixels across, in the
            // middle of the 16 pixels kept for it at the right edge.
            const double r = height * 0.28;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawEllipse(QPointF(row.right() - markWidth / 2.0, row.center().y() + 0.5), r,
                                r);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    }
}

TicketsEditor::TicketsEditor(TForm1& form1) : form1_(form1) {
    setObjectName(QStringLiteral("TicketsEditor"));
    setWindowFlags(Qt::Dialog);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(ArialFont(11));
    resize(520, 460);

    Game = new QLabel(this);
    Game->setObjectName(QStringLiteral("Game"));
    Game->setWordWrap(true);
    Text = new TicketsText(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Count = new QLabel(this);
    Count->setObjectName(QStringLiteral("Count"));
    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setWordWrap(true);
    Message->setStyleSheet(QStringLiteral("color: rgb(200, 20, 20)"));
    Use = new QLabel(this);
    Use->setObjectName(QStringLiteral("Use"));
    Use->setWordWrap(true);
    OpenButton = new QPushButton(QStringLiteral("Открыть…"), this);
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    SaveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveAsButton = new QPushButton(QStringLiteral("Сохранить как…"), this);
    SaveAsButton->setObjectName(QStringLiteral("SaveAsButton"));
    SaveButton->setToolTip(QStringLiteral("Ctrl+S"));
    SaveAsButton->setToolTip(QStringLiteral("Ctrl+Shift+S"));
    ClearButton = new QPushButton(QStringLiteral("Очистить"), this);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));

    // Two rows: the workspace's tab beside the main window may be narrow.
    auto* buttons = new QGridLayout;
    buttons->addWidget(OpenButton, 0, 0);
    buttons->addWidget(SaveButton, 0, 1);
    buttons->addWidget(SaveAsButton, 1, 0);
    buttons->addWidget(ClearButton, 1, 1);
    buttons->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Game);
    layout->addLayout(buttons);
    layout->addWidget(Text, 1);
    layout->addWidget(Count);
    layout->addWidget(Message);
    layout->addWidget(Use);

    // setPlainText and clear emit textChanged too, so opening or clearing a document is checked in
    // the same way as typing.
    connect(Text, &QPlainTextEdit::textChanged, this, &TicketsEditor::Recheck);
    connect(Text, &QPlainTextEdit::cursorPositionChanged, this, &TicketsEditor::ShowLineMessage);
    connect(OpenButton, &QPushButton::clicked, this, &TicketsEditor::OpenClick);
    connect(SaveButton, &QPushButton::clicked, this, &TicketsEditor::SaveClick);
    connect(SaveAsButton, &QPushButton::clicked, this, &TicketsEditor::SaveAsClick);
    connect(ClearButton, &QPushButton::clicked, this, &TicketsEditor::ClearClick);
    auto* save = new QShortcut(QKeySequence::Save, this);
    // The shortcut works while the focus is anywhere in the top-level window that holds the
    // editor, not only in the text.
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, &TicketsEditor::SaveClick);
    auto* saveAs = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    saveAs->setContext(Qt::WindowShortcut);
    connect(saveAs, &QShortcut::activated, this, &TicketsEditor::SaveAsClick);
    connect(Text->document(), &QTextDocument::modificationChanged, this, [this] { ShowTitle(); });
    // What the player types is what the tickets commands take from now on.
    connect(Text, &QPlainTextEdit::textChanged, this, [this] { form1_.UseEditorTickets(); });
    // TForm1 emits this after the new path has been stored, so ReloadGame already finds it in
    // TicketsChoice.
    connect(&form1_, &TForm1::TicketsGameChosen, this, &TicketsEditor::ReloadGame);

    // The editor's item goes in before "Проверить билеты…", whatever else the menu holds.
    QMenu* menu = form1_.Menus().Tickets;
    auto* open = new QAction(QStringLiteral("Редактор билетов…"), menu);
    open->setObjectName(QStringLiteral("TicketsEditorAction"));
    connect(open, &QAction::triggered, this, &TicketsEditor::ShowWindow);
    menu->insertAction(form1_.Menus().CheckTickets, open);

    // TicketsChoice calls TicketsSource when no tickets file is in use, RunRow calls
    // TicketsRefused after a command failed on typed tickets, and the main window's closeEvent
    // stays open when MaySetAside says false.
    form1_.TicketsSource = [this](TicketsOptions& options) { FillOptions(options); };
    form1_.TicketsRefused = [this] { ShowFaultyLine(); };
    form1_.MayQuit.push_back([this] { return MaySetAside(); });
    ReloadGame();
    ShowTitle();
}

TicketsEditor::~TicketsEditor() {
    form1_.TicketsSource = nullptr;
    form1_.TicketsRefused = nullptr;
}

void TicketsEditor::ShowWindow() {
    // With Reveal set the editor sits inside another window, so it is neither placed nor shown
    // from here. Both ways reload first, so that the lines are judged by the game's file as it
    // stands now.
    if (Reveal) {
        ReloadGame();
        Reveal();
        return;
    }
    if (!placed_) {
        // Over the main window's right half, below its menu.
        const QRect main = form1_.frameGeometry();
        // A main window 800 pixels wide at x = 200 gives x = 600. Later calls skip this, so a
        // window the player has moved is left where it is.
        move(main.left() + main.width() / 2, main.top() + 40);
        placed_ = true;
    }
    ReloadGame();
    form1_.ShowOver(this);
    Text->setFocus();
}

bool TicketsEditor::event(QEvent* event) {
    // The game may have been chosen again, or its file edited, while the window was behind.
    if (event->type() == QEvent::WindowActivate)
        ReloadGame();
    return QWidget::event(event);
}

// A profile that cannot be loaded brings up no error box: its message takes the place of the
// game's name, and Recheck then runs without a game and leaves the lines unjudged.
void TicketsEditor::ReloadGame() {
    TicketsOptions options;
    options.GameFile = form1_.TicketsChoice().GameFile;
    const QString before = gameFile_;
    gameFile_ = FromUtf8(options.GameFile);
    // Tickets of another game: saving them must not replace the old game's file unasked.
    if (!before.isEmpty() && before != gameFile_ && !file_.isEmpty()) {
        // Without a name SaveClick turns to SaveAsClick. The modified flag is raised when there is
        // text, so that MaySetAside asks about it. ShowTitle is called by hand because a flag that
        // was already up sends no signal.
        file_.clear();
        Text->document()->setModified(!Text->toPlainText().isEmpty());
        ShowTitle();
    }
    // Dropped before loading, so that a failed load leaves no game at all instead of the previous
    // one.
    game_.reset();
    if (options.GameFile.empty()) {
        Game->setText(
            QStringLiteral("Игра не выбрана («Билеты» → «Игра…»): строки не проверяются."));
    } else {
        std::string error;
        try {
            game_ = LoadGameProfile(options.GameFile);
        } catch (const std::exception& refusal) {
            error = refusal.what();
        }
        Game->setText(game_ ? QStringLiteral("Игра: ") + FromUtf8(GameLine(*game_)) +
                                  QStringLiteral(" (") + QFileInfo(gameFile_).fileName() +
                                  QStringLiteral(")")
                            : FromUtf8(error));
    }
    ShowPlaceholder();
    Recheck();
}

void TicketsEditor::ShowPlaceholder() {
    // An example ticket of the game itself, numbers spread over its field.
    QString example = QStringLiteral("3 11 25 30 36");
    if (game_ && game_->Pick > 0 && game_->N >= game_->Pick) {
        QStringList numbers;
        // For 6 numbers of 49 this gives 1, 9, 17, 25, 33 and 41. The test above rules out a
        // division by zero, and N >= Pick keeps the numbers distinct and within 1..N.
        for (int i = 0; i < game_->Pick; ++i)
            numbers << QString::number(1 + i * game_->N / game_->Pick);
        example = numbers.join(QLatin1Char(' '));
        if (game_->HasSecond()) {
            QStringList second;
            for (int i = 1; i <= game_->K2; ++i)
                second << QString::number(i);
            example += QStringLiteral(" | ") + second.join(QLatin1Char(' '));
        }
    }
    Text->setPlaceholderText(QStringLiteral("Один билет в строке, например: ") + example +
                             QStringLiteral("; «1-6» - числа с 1 по 6") +
                             (game_ && !game_->HasSecond()
                                  ? QString()
                                  : QStringLiteral("; второе поле после «|» или «+»")) +
                             QStringLiteral("; «#» - комментарий."));
}

void TicketsEditor::Recheck() {
    const std::string text = Text->toPlainText().toStdString();
    // An empty lines_ is how "no game" reaches the rest: no marks, no count and no message for the
    // cursor's line.
    lines_ = game_ ? CheckTicketLines(text, *game_) : std::vector<TicketLineCheck>{};
    std::vector<int> refused;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].Kind == TicketLineCheck::Verdict::Refused)
            refused.push_back(static_cast<int>(i) + 1);
    Text->SetRefused(refused);
    const TicketLinesTally tally = TallyTicketLines(lines_);
    Count->setText(game_ ? FromUtf8(TicketsTallyText(tally.Tickets, tally.Bets, tally.Refused))
                         : QString());
    const bool used = !Text->toPlainText().trimmed().isEmpty();
    if (!form1_.TicketsFileInUse().isEmpty())
        Use->setText(QStringLiteral("Команды сейчас берут билеты из файла %1; правка здесь вернёт "
                                    "их к этим билетам.")
                         .arg(QFileInfo(form1_.TicketsFileInUse()).fileName()));
    else
        Use->setText(
            used ? QStringLiteral("«Проверить билеты…» и «Шансы билетов…» берут билеты отсюда.")
                 : QStringLiteral("Пока здесь пусто, «Проверить билеты…» и «Шансы "
                                  "билетов…» спрашивают файл билетов."));
    // The cursor may have stayed where it was while the verdict on its line changed, so the
    // message is refreshed without waiting for a cursor move.
    ShowLineMessage();
}

void TicketsEditor::ShowLineMessage() {
    const int line = Text->textCursor().blockNumber() + 1;
    // lines_ may be shorter than the document, as it is without a game, so the index is tested
    // before use.
    const auto index = static_cast<size_t>(line - 1);
    if (index < lines_.size() && lines_[index].Kind == TicketLineCheck::Verdict::Refused)
        Message->setText(FromUtf8(TicketLineMessage(line, lines_[index].Reason)));
    else
        Message->clear();
}

void TicketsEditor::FillOptions(TicketsOptions& options) const {
    const QString text = Text->toPlainText();
    // Blank text leaves the options as they came. TypedTickets then stays unset, which is also how
    // RunRow knows that refused tickets did not come from the editor.
    if (text.trimmed().isEmpty())
        return;
    options.TypedTickets = text.toStdString();
    options.TicketsOrigin = file_.isEmpty() ? std::string() : file_.toStdString();
    options.TypedTicketsName =
        (file_.isEmpty() ? std::string() : QFileInfo(file_).fileName().toStdString() + " ") +
        TypedTicketsLabel;
}

void TicketsEditor::ShowTitle() {
    // Qt puts its asterisk in place of [*] while the window is marked as modified and removes the
    // placeholder otherwise.
    setWindowTitle((file_.isEmpty()
                        ? QStringLiteral("Редактор билетов")
                        : QStringLiteral("Редактор билетов - ") + QFileInfo(file_).fileName()) +
                   QStringLiteral("[*]"));
    setWindowModified(Changed());
}

bool TicketsEditor::Changed() const {
    return Text->document()->isModified() && !Text->toPlainText().trimmed().isEmpty();
}

bool TicketsEditor::MaySetAside() {
    if (!Changed())
        return true;
    const QString name =
        file_.isEmpty() ? QStringLiteral("Билеты без имени") : QFileInfo(file_).fileName();
    // Ask returns the index of the answer, and the last index when the box is dismissed, so
    // closing the box keeps the tickets. After "Сохранить" the save itself decides: a cancelled
    // file dialog or a failed write stops the caller too.
    switch (form1_.Ask(
        name + QStringLiteral(" изменены и не сохранены. Сохранить их?"),
        {QStringLiteral("Сохранить"), QStringLiteral("Не сохранять"), QStringLiteral("Отмена")})) {
    case 0:
        return SaveClick();
    case 1:
        return true;
    default:
        return false;
    }
}

void TicketsEditor::ClearClick() {
    if (!MaySetAside())
        return;
    // The name goes with the text: saving the next tickets must ask for a name and not write over
    // the file just put away.
    file_.clear();
    Text->clear();
    Text->document()->setModified(false);
    ShowTitle();
}

bool TicketsEditor::MaySetAsideOnClose() {
    // Closing the document: tickets not saved are given up, or the window stays.
    if (!MaySetAside())
        return false;
    // Still changed here means that the player chose not to save, as a successful save lowers the
    // flag. The text is dropped so that it no longer feeds the tickets commands and is not asked
    // about again on quitting.
    if (Changed()) {
        Text->clear();
        Text->document()->setModified(false);
        ShowTitle();
    }
    return true;
}

void TicketsEditor::closeEvent(QCloseEvent* event) {
    if (!MaySetAsideOnClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TicketsEditor::ShowFaultyLine() {
    const auto refused =
        std::find_if(lines_.begin(), lines_.end(), [](const TicketLineCheck& line) {
            return line.Kind == TicketLineCheck::Verdict::Refused;
        });
    if (refused == lines_.end())
        return;
    // The index is taken before ShowWindow, because the reload there replaces lines_ and leaves
    // the iterator invalid.
    const int block = static_cast<int>(refused - lines_.begin());
    ShowWindow();
    QTextCursor cursor(Text->document()->findBlockByNumber(block));
    Text->setTextCursor(cursor);
    Text->centerCursor();
}

bool TicketsEditor::OpenFile(const QString& path) {
    std::string text;
    // The file is read before the question about the old tickets, so an unreadable file costs the
    // player no answer and leaves the editor as it was.
    if (!form1_.Guarded([&] { text = ReadTicketsText(path.toStdString()); }))
        return false;
    // The editor's lines are the file's lines, whatever ended them.
    QStringList lines;
    for (const std::string& line : SplitLines(text, LineRule::Memo))
        lines << FromUtf8(line);
    if (!MaySetAside())
        return false;
    // Set only after MaySetAside, which saves the old tickets under the old name.
    file_ = path;
    Text->setPlainText(lines.join(QLatin1Char('\n')));
    Text->document()->setModified(false);
    ShowTitle();
    return true;
}

bool TicketsEditor::SaveFile(const QString& path) {
    const std::string text = Text->toPlainText().toStdString();
    // A failed write changes neither the name nor the flag, so the tickets still count as unsaved.
    if (!form1_.Guarded([&] { WriteTicketsText(path.toStdString(), text); }))
        return false;
    file_ = path;
    Text->document()->setModified(false);
    ShowTitle();
    return true;
}

void TicketsEditor::OpenClick() {
    const auto chosen = form1_.RunOpenDialog(TicketsDialogTitle);
    if (chosen)
        OpenFile(FromUtf8(*chosen));
}

bool TicketsEditor::SaveClick() {
    if (file_.isEmpty())
        return SaveAsClick();
    return SaveFile(file_);
}

bool TicketsEditor::SaveAsClick() {
    // Beside the tickets chosen last, wherever they were opened or saved.
    QSettings store(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
    // The same key that TForm1::RunOpenDialog builds for this title, so opening and saving tickets
    // share one remembered folder.
    const QString kindKey = QStringLiteral("Files/") + QString::fromUtf8(TicketsDialogTitle);
    const QString last = store.value(kindKey).toString();
    const QString suggested = !file_.isEmpty() ? file_
                              : last.isEmpty()
                                  ? QDir::current().filePath(QStringLiteral("билеты.txt"))
                                  : QFileInfo(last).dir().filePath(QStringLiteral("билеты.txt"));
    std::optional<QString> path;
    if (SaveDialog) {
        path = SaveDialog(suggested);
    } else {
        // The replacement is asked below, as with the tests' dialog.
        const QString chosen =
            QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить билеты"), suggested,
                                         QStringLiteral("Файлы билетов (*.txt);;Все файлы (*)"),
                                         nullptr, QFileDialog::DontConfirmOverwrite);
        if (!chosen.isEmpty())
            path = chosen;
    }
    if (!path)
        return false;
    // Writing over the document's own file needs no question; MayReplace asks only when another
    // file is already there.
    if (QFileInfo(*path) != QFileInfo(file_) && !form1_.MayReplace(*path))
        return false;
    if (!SaveFile(*path))
        return false;
    // Remembered after the write, so a failed save does not change the folder offered next time.
    store.setValue(kindKey, QFileInfo(*path).absoluteFilePath());
    return true;
}

} // namespace tarvelo
