#include "GuiFixture.h"

#include "app/ChartPainter.h"
#include "app/ChartsWindow.h"
#include "app/CheckMenu.h"
#include "app/ImportForm.h"
#include "textio/TextFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <filesystem>

namespace tarvelo::test {
namespace {

using K = ChartKind;

// 30 draws of 2 from 7: number 1 in every draw, far above chance; 7 never.
std::string BiasedDraws() {
    std::vector<std::vector<int>> draws;
    for (int r = 0; r < 30; ++r)
        draws.push_back({1, 2 + r % 5});
    return DrawsFile(2, 7, 1, draws);
}

QColor PixelAt(const QImage& image, QPointF point) {
    return image.pixelColor(static_cast<int>(point.x()), static_cast<int>(point.y()));
}

// The sizes a chart must stay readable at: the window's smallest, a usual and a large one.
const std::vector<QSize> Sizes = {
    {ChartsWindow::MinimumWidth - 12, ChartsWindow::MinimumHeight - 50}, {800, 500}, {1600, 1000}};

class ChartsTest : public GuiTest {
  protected:
    void OpenCharts() {
        QAction* open = form1->findChild<QAction*>(QStringLiteral("ChartsAction"));
        ASSERT_NE(open, nullptr);
        open->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(charts));
    }

    void Press(QPushButton* button) {
        Click(button);
        QCoreApplication::processEvents();
    }
};

TEST_F(ChartsTest, CheckMenuOpensTheWindowOverTheMainWindowWithAPlaceholder) {
    QStringList titles;
    for (QAction* action : form1->menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Файл", "Инструменты", "Проверка", "Билеты", "Помощь"}));

    OpenCharts();
    EXPECT_TRUE(charts->isVisible());
    EXPECT_EQ(charts->windowTitle(), "Графики");
    ASSERT_NE(charts->windowHandle(), nullptr);
    EXPECT_EQ(charts->windowHandle()->transientParent(), form1->windowHandle());
    // Not modal: the commands go on in the main window while the charts follow them.
    EXPECT_TRUE(form1->isEnabled());

    // No file: a grey sentence instead of an empty frame: no black axis anywhere.
    EXPECT_NE(charts->Chart().Placeholder, "");
    EXPECT_FALSE(charts->Chooser->isEnabled());
    EXPECT_FALSE(charts->SaveButton->isEnabled());
    for (const QSize size : Sizes) {
        const QImage image = RenderChart(charts->Chart(), size);
        int text = 0, black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                text += colour == chart_colours::Placeholder;
                black += colour == QColor(Qt::black);
            }
        EXPECT_GT(text, 50) << size.width();
        EXPECT_EQ(black, 0) << size.width();
    }
}

TEST_F(ChartsTest, FollowsTheLastCommandAndKeepsTheUsersChoiceUntilTheNext) {
    OpenCharts();
    LoadThroughMenu(SmallDraws());
    EXPECT_EQ(charts->Current(), K::Frequencies);
    EXPECT_EQ(charts->Offered(), (std::vector<K>{K::Frequencies, K::Staleness}));
    EXPECT_TRUE(charts->SaveButton->isEnabled());

    Press(form1->Ui().Button3);
    EXPECT_EQ(charts->Current(), K::Staleness);
    form1->Ui().Edit1->setText("5");
    Press(form1->Ui().Button4);
    EXPECT_EQ(charts->Current(), K::EfficiencyBySize);
    Press(form1->Ui().Button6);
    EXPECT_EQ(charts->Current(), K::EfficiencyByStart);
    EXPECT_EQ(charts->Offered(), (std::vector<K>{K::Frequencies, K::Staleness, K::EfficiencyBySize,
                                                 K::EfficiencyByStart}));
    EXPECT_EQ(charts->Chooser->currentText(), "Эффективность по начальному тиражу");

    // The user switches; the chart changes, and the next command takes over again.
    charts->Chooser->setCurrentIndex(charts->Chooser->findText("Давность номеров"));
    EXPECT_EQ(charts->Current(), K::Staleness);
    EXPECT_EQ(charts->Chart().Kind, K::Staleness);
    Press(form1->Ui().Button13);
    EXPECT_EQ(charts->Current(), K::Frequencies);

    // A significance run and an honest replay end the same way.
    AppState& state = form1->State();
    state.LastSearchChance = {
        {AnalysisKind::GlobalBacktest, RuleId::Minimum, 0}, {30, 35, 40, 45}, 50, 7, 2, 0.2, 4, 1};
    state.LastCommand = {AnalysisKind::Significance};
    emit form1->StateChanged();
    EXPECT_EQ(charts->Current(), K::SearchChance);
    state.LastReplay = {{5, 3, 1, 1}, {6, 3, 2, 1}};
    state.LastCommand = {AnalysisKind::WalkForward};
    emit form1->StateChanged();
    EXPECT_EQ(charts->Current(), K::Replay);

    // A change that notes itself on the state but is not signalled is caught up with when the
    // window comes to the front.
    Press(form1->Ui().Button7);
    state.LastReplay.clear();
    state.LastCommand = {AnalysisKind::Ranking, RuleId::Staleness};
    NoteStateChange(state);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(charts, &activate);
    EXPECT_EQ(charts->Current(), K::Staleness);
    const std::vector<K> offered = charts->Offered();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), K::Replay), 0);

    // Hidden, it catches up when shown again.
    charts->close();
    Press(form1->Ui().Button3);
    OpenCharts();
    EXPECT_EQ(charts->Current(), K::Staleness);

    // A new file forgets the analyses.
    LoadThroughMenu(SmallDraws());
    EXPECT_EQ(charts->Offered(), (std::vector<K>{K::Frequencies, K::Staleness}));
}

TEST_F(ChartsTest, FollowsTheChecksThatEndOnTheirWorkerThread) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir.string()));
    SaveCheckSettings({.Runs = 20, .Seed = 1});
    auto* checks = form1->findChild<CheckMenu*>();
    ASSERT_NE(checks, nullptr);
    OpenCharts();
    LoadThroughMenu(SmallDraws());
    Press(form1->Ui().Button6);
    for (QAction* check : {checks->Significance, checks->WalkForward}) {
        QSignalSpy finished(checks, &CheckMenu::Finished);
        check->trigger();
        ASSERT_TRUE(finished.wait(60000));
    }
    EXPECT_EQ(charts->Current(), K::Replay);
    const std::vector<K> offered = charts->Offered();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), K::SearchChance), 1);
    charts->Choose(K::SearchChance);
    EXPECT_EQ(charts->Chart().Placeholder, "");
    // Ten bins over the range, and one more where the observed value falls inside one: the bins
    // are laid from it.
    EXPECT_GE(charts->Chart().Bars.Items.size(), 10u);
    EXPECT_LE(charts->Chart().Bars.Items.size(), 11u);
}

// One probe: a point of the chart given in its values, and what must (or must not) be there.
struct Probe {
    const char* what;
    double x, y;
    QColor colour;
    bool same;     // false: any colour but this one
    int slack = 0; // pixels above or below that may hold it instead: for lines
};

void CheckProbes(const ChartData& chart, const std::vector<Probe>& probes) {
    ASSERT_EQ(chart.Placeholder, "");
    for (const QSize size : Sizes) {
        const QImage image = RenderChart(chart, size);
        const ChartLayout layout(chart, size);
        EXPECT_GT(layout.Plot().width(), 200) << size.width();
        EXPECT_GT(layout.Plot().height(), 100) << size.width();
        // Text never runs into the plot.
        EXPECT_LT(layout.legend.bottom(), layout.Plot().top()) << size.width();
        EXPECT_GT(layout.note.top(), layout.xAxisTitle.bottom()) << size.width();
        for (const Probe& probe : probes) {
            const QPointF at = layout.ToPixel(probe.x, probe.y);
            QColor colour = PixelAt(image, at);
            for (int dy = -probe.slack; dy <= probe.slack && colour != probe.colour; ++dy)
                if (PixelAt(image, at + QPointF(0, dy)) == probe.colour)
                    colour = probe.colour;
            if (probe.same)
                EXPECT_EQ(colour, probe.colour) << probe.what << " at " << size.width();
            else
                EXPECT_NE(colour, probe.colour) << probe.what << " at " << size.width();
        }
    }
}

TEST_F(ChartsTest, FrequencyBandAndMarkedBarsAreWhereTheNumbersSay) {
    LoadThroughMenu(BiasedDraws());
    TakeMessages(); // not every number came out
    const ChartData chart = BuildChart(form1->State(), K::Frequencies);
    const double low = chart.Bands[0].Low[0], high = chart.Bands[0].High[0];
    const double mean = chart.Lines[0].Points[0].Y;
    CheckProbes(chart, {
                           // Between bars 3 and 4, off the line of the mean.
                           {"inside the band", 3.5, (mean + high) / 2, chart_colours::Band, true},
                           {"below the band", 3.5, low / 2, chart_colours::Band, false},
                           {"above the band", 3.5, high + 3, chart_colours::Band, false},
                           {"number 1, far above chance", 1, 25, chart_colours::MarkedBar, true},
                           {"number 2, inside", 2, 3, chart_colours::Bar, true},
                           {"beside a bar", 2.5, 3, chart_colours::Bar, false},
                       });
}

TEST_F(ChartsTest, EfficiencyBandAndChosenSizeAreWhereTheNumbersSay) {
    LoadThroughMenu(ReadBytes(DataFile("lotto-5-36.txt")));
    form1->Ui().Edit1->setText(QString::number(form1->State().Archive.Rows[150].DrawNo));
    Press(form1->Ui().Button4);
    const ChartData chart = BuildChart(form1->State(), K::EfficiencyBySize);
    const ChartBand& band = chart.Bands[0];
    const ChartMark& chosen = chart.Marks[0];
    // At size 3 the band is wide; the probe keeps away from the measured and theoretical lines.
    const double e3 = chart.Lines[0].Points[2].Y, theoretical = chart.Lines[1].Points[0].Y;
    const double low = band.Low[2], high = band.High[2];
    const double quarter = (high - low) / 4;
    double inside = low + quarter;
    if (std::min(std::abs(inside - e3), std::abs(inside - theoretical)) < quarter / 2)
        inside = high - quarter;
    CheckProbes(chart, {
                           {"inside the band", 3, inside, chart_colours::Band, true},
                           {"above the band", 3, high + 3, chart_colours::Band, false},
                           {"below the band", 3, low / 2, chart_colours::Band, false},
                           {"the chosen size", chosen.X, chosen.Y, chart_colours::Mark, true},
                       });
}

TEST_F(ChartsTest, SearchChanceMarksTheObservedValueAndTheBinsBeyondIt) {
    LoadThroughMenu(SmallDraws());
    AppState& state = form1->State();
    for (int i = 0; i < 200; ++i)
        state.LastSearchChance.Simulated.push_back(20 + (i % 20));
    state.LastSearchChance.Observed = 36.5;
    state.LastSearchChance.AdjustedP = 31.0 / 201;
    state.LastSearchChance.Runs = 200;
    state.LastSearchChance.Of = {AnalysisKind::GlobalBacktest, RuleId::Minimum, 0};
    const ChartData chart = BuildChart(state, K::SearchChance);
    EXPECT_NE(chart.Title.find("p = 0.15"), std::string::npos) << chart.Title;
    const ChartBar& last = chart.Bars.Items.back();
    const ChartBar& first = chart.Bars.Items.front();
    CheckProbes(chart, {
                           {"the observed value", 36.5, 3, chart_colours::Mark, true},
                           {"a bin beyond it", last.X, last.Y / 2, chart_colours::MarkedBar, true},
                           {"a bin below it", first.X, first.Y / 2, chart_colours::Bar, true},
                       });
}

TEST_F(ChartsTest, ReplayBandIsWhereTheLawSays) {
    LoadThroughMenu(SmallDraws());
    AppState& state = form1->State();
    // A forecast that never hits: its line falls well below the band of chance.
    for (int draw = 4; draw <= 8; ++draw)
        state.LastReplay.push_back({draw, 6, 0, 2});
    const ChartData chart = BuildChart(state, K::Replay);
    const ChartBand& band = chart.Bands[0];
    // Between the last two draws the band's edges run straight from one to the other.
    const size_t last = band.X.size() - 1;
    const double x = band.X[last] - 0.25;
    const double low = 0.25 * band.Low[last - 1] + 0.75 * band.Low[last];
    const double high = 0.25 * band.High[last - 1] + 0.75 * band.High[last];
    CheckProbes(chart,
                {
                    {"inside the band", x, high - (high - low) / 8, chart_colours::Band, true},
                    {"above the band", x, (high + chart.YAxis.Max) / 2, chart_colours::Band, false},
                    {"below the band", x, low - 0.5, chart_colours::Band, false},
                    {"no hits, 2 expected in each draw", x, -9.5, chart_colours::Measured, true, 1},
                });
}

TEST_F(ChartsTest, SavedPngAndSvgOpenAgainAndShowTheChart) {
    OpenCharts();
    LoadThroughMenu(BiasedDraws());
    TakeMessages();
    charts->resize(700, 480);
    QCoreApplication::processEvents();

    ASSERT_TRUE(charts->SaveTo("chart.png"));
    const QImage png("chart.png");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), charts->View->size());

    charts->SaveDialog = [](const QString& suggested) -> std::optional<QString> {
        EXPECT_TRUE(suggested.endsWith("Частоты номеров - draws.png")) << suggested.toStdString();
        return QStringLiteral("chart.SVG");
    };
    Press(charts->SaveButton);
    QSvgRenderer svg(QStringLiteral("chart.SVG"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(QPoint(0, 0), charts->View->size()));
    // Drawn again from the file, the band is where it is on the screen.
    QImage redrawn(charts->View->size(), QImage::Format_RGB32);
    redrawn.fill(Qt::white);
    QPainter painter(&redrawn);
    svg.render(&painter, QRectF(redrawn.rect()));
    painter.end();
    const ChartData& chart = charts->Chart();
    const ChartLayout layout(chart, QSizeF(charts->View->size()));
    const double mean = chart.Lines[0].Points[0].Y, high = chart.Bands[0].High[0];
    EXPECT_EQ(PixelAt(redrawn, layout.ToPixel(3.5, (mean + high) / 2)), chart_colours::Band);
    EXPECT_EQ(PixelAt(redrawn, layout.ToPixel(1, 25)), chart_colours::MarkedBar);

    // Cancelled: nothing written.
    charts->SaveDialog = [](const QString&) { return std::optional<QString>(); };
    Press(charts->SaveButton);
    EXPECT_FALSE(std::filesystem::exists("Частоты номеров - draws.png"));

    // Neither format, or a folder that is not there: the error box, no file.
    EXPECT_FALSE(charts->SaveTo("chart.txt"));
    EXPECT_FALSE(charts->SaveTo("no-such-folder/chart.png"));
    const QStringList errors = TakeErrors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(".png")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains("no-such-folder")) << errors[1].toStdString();
    EXPECT_FALSE(std::filesystem::exists("chart.txt"));
}

TEST_F(ChartsTest, SaveAsksThePngSizeAndSaysWhatItDid) {
    OpenCharts();
    LoadThroughMenu(BiasedDraws());
    TakeMessages();
    Press(form1->Ui().Button3);
    charts->resize(700, 480);
    QCoreApplication::processEvents();
    QString suggested;
    charts->SaveDialog = [&](const QString& name) -> std::optional<QString> {
        suggested = name;
        return QStringLiteral("big.png");
    };
    charts->PngSizeDialog = [&](QSize shown) -> std::optional<QSize> {
        EXPECT_EQ(shown, charts->View->size());
        return QSize(1500, 900);
    };
    Press(charts->SaveButton);
    EXPECT_TRUE(suggested.endsWith("/Давность номеров - draws.png")) << suggested.toStdString();
    EXPECT_EQ(QImage("big.png").size(), QSize(1500, 900));
    EXPECT_EQ(charts->Status->text(), "Сохранено: big.png");

    // No size chosen: nothing written.
    charts->SaveDialog = [](const QString&) { return QStringLiteral("small.png"); };
    charts->PngSizeDialog = [](QSize) { return std::optional<QSize>(); };
    Press(charts->SaveButton);
    EXPECT_FALSE(std::filesystem::exists("small.png"));

    Press(charts->CopyButton);
    EXPECT_EQ(charts->Status->text(), "График скопирован в буфер обмена");
}

TEST_F(ChartsTest, KeepsItsPlaceSizeAndChosenChartForTheNextStart) {
    LoadThroughMenu(SmallDraws());
    OpenCharts();
    charts->Choose(K::Staleness);
    charts->setGeometry(QRect(QPoint(30, 40), QSize(640, 450)));
    QCoreApplication::processEvents();
    const QRect kept = charts->geometry();
    charts->close();

    Start();
    LoadThroughMenu(SmallDraws());
    OpenCharts();
    EXPECT_EQ(charts->geometry(), kept);
    EXPECT_EQ(charts->Current(), K::Staleness);
    // A command that has a chart of its own still shows it.
    Press(form1->Ui().Button2);
    EXPECT_EQ(charts->Current(), K::Frequencies);
}

// The chart is kept by its key; the settings of earlier versions hold the number of the chart.
TEST_F(ChartsTest, TheChosenChartIsStoredByNameAndAnEarlierNumberStillReads) {
    LoadThroughMenu(SmallDraws());
    OpenCharts();
    charts->Choose(K::Staleness);
    EXPECT_EQ(QSettings("Tarvelo", "Tarvelo").value("Charts/Chart"), QVariant("staleness"));
    charts->close();

    const struct {
        QVariant stored;
        K shown;
    } cases[] = {
        {QVariant(1), K::Staleness},   // an earlier version's number
        {QVariant("1"), K::Staleness}, // the same number read back from the file
        {QVariant("staleness"), K::Staleness},
        {QVariant("frequencies"), K::Frequencies},
        {QVariant(2), K::Frequencies}, // a back-test's chart, not offered before one
        {QVariant(7), K::Frequencies}, // no such chart
        {QVariant("Staleness"), K::Frequencies},
    };
    for (const auto& c : cases) {
        QSettings("Tarvelo", "Tarvelo").setValue("Charts/Chart", c.stored);
        Start();
        LoadThroughMenu(SmallDraws());
        OpenCharts();
        EXPECT_EQ(charts->Current(), c.shown) << c.stored.toString().toStdString();
        charts->close();
    }
}

TEST_F(ChartsTest, ARefusedFileEmptiesACheckTableAndShowsThePlaceholder) {
    SaveCheckSettings({.Runs = 20, .Seed = 1});
    auto* checks = form1->findChild<CheckMenu*>();
    ASSERT_NE(checks, nullptr);
    OpenCharts();
    LoadThroughMenu(ReadBytes(DataFile("lotto-6-45.txt")));
    QSignalSpy finished(checks, &CheckMenu::Finished);
    checks->WalkForward->trigger();
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(form1->GridColCount(), 4);
    ASSERT_NE(form1->Cell(3, 1), "");

    Answer(2); // neither its last 200 draws nor the whole file as a history are taken
    LoadThroughMenu(ReadBytes(DataFile("lotto-6-45-201.txt")));
    EXPECT_EQ(TakeMessages().size(), 1);
    for (int column = 0; column < form1->GridColCount(); ++column)
        for (int row = 0; row <= 200; ++row)
            ASSERT_EQ(form1->Cell(column, row), "") << column << "," << row;
    EXPECT_NE(charts->Chart().Placeholder, "");
    const QImage shown = charts->View->grab().toImage();
    int text = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            text += shown.pixelColor(x, y) == chart_colours::Placeholder;
    EXPECT_GT(text, 50);
}

TEST_F(ChartsTest, AnImportIsFollowedAtOnceAndSummedUpInTheTextPane) {
    OpenCharts();
    const std::string source =
        WriteFile("649.csv", ReadFileBytes(DataFile("import/01-ca-bclc-649.csv")));
    AnswerDialog(QString::fromStdString(source));
    form1->Menus().N9->trigger();
    ImportForm* form = VisibleImportForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->OkButton->isEnabled());
    Click(form->OkButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TakeMessages();

    EXPECT_EQ(charts->Current(), K::Frequencies);
    EXPECT_EQ(charts->Chart().Placeholder, "");
    EXPECT_EQ(form1->MemoLines(),
              (QStringList{"Импорт: 649.csv", "Файл тиражей: 649.txt", "Игра: 6 из 49",
                           "Тиражей: 200", "С №3484 по №3683"}));
    EXPECT_EQ(form1->LoadedFile().toStdString(), (dir / "649.txt").string());
}

TEST_F(ChartsTest, CopyPutsThePictureAndTheSvgOnTheClipboard) {
    OpenCharts();
    LoadThroughMenu(SmallDraws());
    charts->resize(700, 480); // wider than the smallest picture
    QCoreApplication::processEvents();
    Press(charts->CopyButton);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), charts->View->size());
    QSvgRenderer svg(data->data(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(svg.isValid());
}

TEST_F(ChartsTest, TheWindowResizesDownToItsMinimumAndUp) {
    OpenCharts();
    LoadThroughMenu(SmallDraws());
    charts->resize(200, 100);
    EXPECT_EQ(charts->size(), QSize(ChartsWindow::MinimumWidth, ChartsWindow::MinimumHeight));
    // The chart keeps its fonts readable and grows them with the picture.
    const ChartLayout small(charts->Chart(), QSizeF(charts->View->size()));
    charts->resize(1700, 1100);
    const ChartLayout large(charts->Chart(), QSizeF(charts->View->size()));
    EXPECT_GE(small.fontPixels, 11);
    EXPECT_GT(large.fontPixels, small.fontPixels);
    EXPECT_GT(large.Plot().width(), 2 * small.Plot().width());
}

} // namespace
} // namespace tarvelo::test
