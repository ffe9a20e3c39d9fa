#include "app/About.h"

#include "app/Fonts.h"
#include "app/Unit1_copy.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPushButton>

namespace tarvelo {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint at,
                  const QFont& font, const QColor& color = QColor()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    // The labels size themselves to their text from their top-left corner.
    label->move(at);
    label->adjustSize();
    return label;
}

void MakeLink(TLinkLabel* label, const char* name, QPoint at) {
    label->setObjectName(QString::fromLatin1(name));
    QFont font = ArialFont(16);
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    label->move(at);
    label->adjustSize();
}

} // namespace

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TForm3::TForm3(TForm1& form1)
    : SecondaryForm(form1), OpenLink([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(SansSerifFont(10));
    setFixedSize(301, 216);
    move(364, 132);
    // The grey of inactive caption text in the classic desktop scheme.
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    setPalette(background);
    setAutoFillBackground(true);

    Button1 = new QPushButton(QStringLiteral("Назад "), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFont(SansSerifFont(11));
    Button1->setGeometry(104, 189, 111, 20);

    Label8 = MakeLabel(this, "Label8", QStringLiteral("Проект Tarvelo"), {56, 8}, SansSerifFont(13),
                       Qt::red);
    // One pixel smaller than the design's 15: the substitute face sets this line 10 pixels
    // wider than Arial, to the window's last pixel column.
    Label1 = MakeLabel(this, "Label1", QStringLiteral("Программа-анализатор числовых лотерей"),
                       {5, 26}, ArialFont(14));
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Редакция программы от 27.08.2002г."),
                       {56, 46}, ArialFont(12));
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Свежую версию этой программы Вы всегда"),
                       {26, 78}, ArialFont(12));
    Label4 =
        MakeLabel(this, "Label4", QStringLiteral("сможете найти на: "), {26, 91}, ArialFont(12));
    Label7 = new TLinkLabel(QString::fromLatin1(WebAddress), this);
    MakeLink(Label7, "Label7", {78, 117});
    Label5 = MakeLabel(this, "Label5",
                       QStringLiteral("Присылайте Ваши пожелания и замечания по адресу:"),
                       {16, 143}, font());
    Label6 = new TLinkLabel(QString::fromLatin1(MailAddress), this);
    MakeLink(Label6, "Label6", {85, 163});

    SetDefaultButton(Button1);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Label6, &TLinkLabel::clicked, this, &TForm3::Label6Click);
    connect(Label7, &TLinkLabel::clicked, this, &TForm3::Label7Click);
}

QUrl TForm3::MailLink() {
    const QByteArray subject = QUrl::toPercentEncoding(QStringLiteral("О программе Delmo 2.0"));
    return QUrl::fromEncoded("mailto:" + QByteArray(MailAddress) + "?subject=" + subject,
                             QUrl::StrictMode);
}

void TForm3::Button1Click() {
    BackToMain();
}

void TForm3::Label6Click() {
    OpenLink(MailLink());
}

void TForm3::Label7Click() {
    OpenLink(QUrl(QString::fromLatin1(WebAddress)));
}

} // namespace tarvelo
