#include "cli/WheelCommand.h"

#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "cli/CliWindow.h"
#include "cli/TicketsCommand.h"
#include "cli/UsageError.h"
#include "textio/TextFile.h"
#include "wheel/Messages.h"
#include "wheel/WheelCommands.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

namespace tarvelo {

namespace {

const char* const WheelHelp =
    "Использование: tarvelo-cli wheel --pool ПУЛ --numbers K (--guarantee T --if M | --full)\n"
    "                         [--keys КЛЮЧИ] [--game ИГРА [--second-pool ПУЛ2]]\n"
    "                         [--n N [--drawn D]] [--seconds С] [--seed З] [--threads П]\n"
    "                         ФАЙЛ_БИЛЕТОВ\n"
    "\n"
    "Составляет колесо из номеров пула, проверяет его гарантию перебором всех случаев,\n"
    "записывает билеты в ФАЙЛ_БИЛЕТОВ (билет в строке, номера через пробел) и отчёт\n"
    "kolesa.txt в текущую папку; текст отчёта выводится на экран.\n"
    "\n"
    "  --pool ПУЛ        номера пула: числа и диапазоны через пробел или запятую («1-12»)\n"
    "  --numbers K       номеров в билете (с --game по умолчанию - как в билете игры)\n"
    "  --guarantee T     гарантия: хотя бы один билет угадает не меньше T номеров...\n"
    "  --if M            ...если среди выпавших не меньше M номеров пула (M - до числа\n"
    "                    номеров в тираже)\n"
    "  --full            полное колесо: все комбинации номеров пула\n"
    "  --keys КЛЮЧИ      ключевые номера: стоят в каждом билете, гарантия — об остальных\n"
    "  --game ИГРА       профиль игры (TOML): файл или имя установленного профиля\n"
    "                    (tarvelo-cli odds --list-games); поле, тираж и призы берутся из\n"
    "                    него, отчёт даёт точные шансы каждой категории и ожидаемый выигрыш\n"
    "                    билетов колеса рядом со столькими же случайными ставками; K по\n"
    "                    умолчанию - из профиля\n"
    "  --second-pool ПУЛ2 номера второго поля игры, которые идут по билетам по кругу\n"
    "                    (по умолчанию - всё второе поле); столько, сколько отмечает\n"
    "                    билет, - одни и те же номера в каждом билете\n"
    "  --n N             наибольший номер игры (для вероятности условия и проверки номеров)\n"
    "  --drawn D         номеров в тираже (по умолчанию K)\n"
    "  --seconds С       время на поиск, секунд (по умолчанию 10); 0 - без поиска: колесо\n"
    "                    строится (системы Штейнера, плоскости, объединения по частям пула)\n"
    "  --seed З          зерно поиска (по умолчанию 1): то же зерно и то же число потоков\n"
    "                    дают то же колесо, если поиск дошёл до цели; оно же - зерно\n"
    "                    моделирования шансов, когда точный расчёт слишком долог\n"
    "  --threads П       потоков поиска (по умолчанию по числу ядер); потоков меньше, если\n"
    "                    вместе они заняли бы больше 1 ГБ памяти\n"
    "\n"
    "Код завершения: 0 — колесо записано; 2 — колесо с такой гарантией за отведённое время\n"
    "не найдено (ничего не записано) или файл не записан; 64 — ошибка в командной строке\n"
    "или в задании колеса, профиль игры не прочитан.\n";

// The wheel's command line as read.
struct WheelLine {
    std::string Pool;
    std::string Keys;
    std::string TicketsFile;
    std::string GameFile;
    std::optional<std::string> SecondPool;
    WheelRequest Request;
    std::optional<int> Numbers;
    std::optional<int> T;
    std::optional<int> M;
    bool Full = false;
    SearchSettings Settings;
};

int UsageError(const std::string& text) {
    std::cerr << text << '\n';
    return ExitUsage;
}

// Its own help and no "Справка" line, so not through ParseOrUsage; a status when the run ends.
std::optional<int> ParseWheelLine(int argc, char** argv, WheelLine& line) {
    CLI::App app{"", "tarvelo-cli wheel"};
    app.formatter_fn([](const CLI::App*, const std::string&, CLI::AppFormatMode) {
        return std::string(WheelHelp);
    });
    app.set_help_flag("-h,--help");
    WheelRequest& request = line.Request;
    SearchSettings& settings = line.Settings;
    app.add_option("--pool", line.Pool)->required();
    app.add_option("--numbers", line.Numbers);
    app.add_option("--guarantee", line.T);
    app.add_option("--if", line.M);
    app.add_flag("--full", line.Full);
    app.add_option("--keys", line.Keys);
    app.add_option("--game", line.GameFile);
    app.add_option("--second-pool", line.SecondPool);
    app.add_option("--n", request.N)->check(CLI::Range(1, MaxGameNumber));
    app.add_option("--drawn", request.Drawn)->check(CLI::Range(1, MaxGameNumber));
    app.add_option("--seconds", settings.Seconds)
        ->check(FiniteNumber())
        ->check(CLI::Range(0.0, 86400.0));
    app.add_option("--seed", settings.Seed)->check(SeedNumber());
    app.add_option("--threads", settings.Threads)->check(CLI::Range(1, 256));
    app.add_option("TICKETS_FILE", line.TicketsFile)->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << WheelHelp;
        return ExitOk;
    } catch (const CLI::ParseError& error) {
        std::cerr << UsageErrorText(error) << '\n';
        return ExitUsage;
    }
    return std::nullopt;
}

// The request from the options, fitted to the game where one is given, with the second pool's
// numbers; the status of a usage error otherwise.
std::optional<int> MakeRequest(WheelLine& line, std::optional<GameProfile>& game,
                               std::vector<int>& secondNumbers) {
    WheelRequest& request = line.Request;
    if (!line.Numbers && line.GameFile.empty())
        return UsageError("Не указан обязательный параметр: --numbers.");
    if (line.Full) {
        if (line.T || line.M)
            return UsageError("Полное колесо задаётся без --guarantee и --if.");
        request.Kind = WheelKind::Full;
    } else {
        if (!line.T || !line.M)
            return UsageError("Укажите гарантию: --guarantee T --if M (или --full).");
        request.T = *line.T;
        request.M = *line.M;
    }
    const std::optional<std::vector<int>> poolNumbers = ParseNumberList(line.Pool);
    if (!poolNumbers || poolNumbers->empty())
        return UsageError(WheelPoolUnreadableMessage);
    request.Pool = *poolNumbers;
    const std::optional<std::vector<int>> keyNumbers = ParseNumberList(line.Keys);
    if (!keyNumbers)
        return UsageError(WheelKeysUnreadableMessage);
    request.Keys = *keyNumbers;
    // 0: the game's, when a profile gives it.
    request.K = line.Numbers.value_or(0);
    if (!line.GameFile.empty()) {
        if (request.N > 0 || request.Drawn > 0)
            return UsageError(
                "С профилем игры поле и тираж берутся из него: --n и --drawn не нужны.");
        if (!ResolveGameArgument(line.GameFile))
            return ExitUsage;
        try {
            game = LoadGameProfile(line.GameFile);
        } catch (const CommandError& error) {
            return UsageError(error.what());
        }
        if (const std::string refusal = FitRequestToGame(request, *game); !refusal.empty())
            return UsageError(refusal);
    }
    if (line.SecondPool) {
        if (!game)
            return UsageError(WheelSecondPoolWithoutGameMessage);
        const std::optional<std::vector<int>> parsed = ParseNumberList(*line.SecondPool);
        if (!parsed || parsed->empty())
            return UsageError(WheelSecondPoolUnreadableMessage);
        if (const std::string refusal = CheckSecondPool(*parsed, *game); !refusal.empty())
            return UsageError(refusal);
        secondNumbers = *parsed;
    }
    if (request.Drawn > 0 && request.N > 0 && request.Drawn > request.N)
        return UsageError("Номеров в тираже больше, чем в поле игры.");
    return std::nullopt;
}

} // namespace

int RunWheelCommand(int argc, char** argv) {
    WheelLine line;
    if (const auto status = ParseWheelLine(argc, argv, line))
        return *status;
    std::optional<GameProfile> game;
    std::vector<int> secondNumbers;
    if (const auto status = MakeRequest(line, game, secondNumbers))
        return *status;
    const PlanOutcome planned = PlanWheel(line.Request);
    if (!planned.Plan)
        return UsageError(planned.Error);
    try {
        CheckWheelFiles(line.TicketsFile, line.GameFile);
    } catch (const CommandError& error) {
        return UsageError(error.what());
    }
    // A file that cannot be written is found before the search, not after it.
    try {
        FileReplacement(line.TicketsFile).Check();
        FileReplacement(std::string(WheelReport)).Check();
    } catch (const CommandError& error) {
        std::cerr << error.what() << '\n';
        return ExitError;
    }

    const WheelResult result =
        ComputeWheel(*planned.Plan, line.Settings, game, nullptr, secondNumbers);
    if (result.Build.Found()) {
        try {
            WriteWheelFiles(result, line.TicketsFile, line.GameFile);
        } catch (const CommandError& error) {
            std::cerr << error.what() << '\n';
            return ExitError;
        }
    }
    for (const std::string& reportLine : result.Report)
        std::cout << reportLine << '\n';
    std::cout.flush();
    if (!std::cout)
        return ExitError;
    return result.Build.Found() ? ExitOk : ExitError;
}

} // namespace tarvelo
