// Writing a plan: the draws file and the second field's, staged together, and the names they may
// not take.
#include "import/Import.h"

#include "archive/DrawsFileLayout.h"
#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "import/Cells.h"
#include "import/Messages.h"
#include "textio/Messages.h"
#include "textio/SettingsFile.h"
#include "textio/TextFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace tarvelo {

using namespace importing;

std::string DrawsFileText(const ImportPlan& plan) {
    std::string text = DrawsFileHeader(plan.K, plan.N);
    for (const ImportedDraw& draw : plan.Draws)
        text += DrawsFileLine(draw.DrawNo, draw.Numbers);
    return text;
}

std::string SecondDrawsFileText(const ImportPlan& plan) {
    std::string text = DrawsFileHeader(plan.SecondK, plan.SecondN);
    for (const ImportedDraw& draw : plan.Draws)
        text += DrawsFileLine(draw.DrawNo, draw.Second);
    return text;
}

std::string DefaultSecondFileName(const std::string& target) {
    std::filesystem::path path(target);
    const std::string extension = path.has_extension() ? path.extension().string() : ".txt";
    return path.replace_extension(".2" + extension).string();
}

std::string DefaultDrawsFileName(const std::string& source) {
    std::filesystem::path path(source);
    if (LowerCase(path.extension().string()) == ".txt")
        return path.replace_extension(".draws.txt").string();
    return path.replace_extension(".txt").string();
}

namespace {

// The folder of a file to write, held open while it is staged.
bool SameTarget(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return std::filesystem::path(a).lexically_normal() ==
               std::filesystem::path(b).lexically_normal() ||
           (stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
            x.st_ino == y.st_ino);
}

} // namespace

bool IsProgramFileName(const std::string& path) {
    const std::string name = LowerCase(std::filesystem::path(path).filename().string());
    std::vector<std::string> reserved(ReportFiles.begin(), ReportFiles.end());
    reserved.insert(reserved.end(), {SettingsFileName, "help.txt"});
    return std::any_of(reserved.begin(), reserved.end(),
                       [&](const std::string& report) { return name == LowerCase(report); });
}

void CheckImportTarget(const std::string& source, const std::string& target) {
    if (Trim(target).empty())
        throw CommandError(NoTargetMessage);
    if (IsProgramFileName(target))
        throw CommandError(
            ReservedTargetMessage(LowerCase(std::filesystem::path(target).filename().string())));
    if (SameTarget(source, target))
        throw CommandError(TargetIsSourceMessage(source));
    // The new draws file is opened at once, and its load writes the reports beside it.
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    for (const std::string_view report : ReportFiles)
        RefuseOutputOverInputs(FileReplacement((folder / report).string(), std::string(report)),
                               {{source, SourceFileRole}});
    std::error_code error;
    if (std::filesystem::is_directory(target, error))
        throw CommandError(TargetIsFolderMessage(target));
}

void WriteImportedDraws(const ImportPlan& plan, const std::string& source,
                        const std::string& target, const std::string& secondTarget) {
    if (!plan.Ok())
        throw CommandError(plan.Error);
    // A plan that takes no draw writes nothing: an empty draws file would replace a good one.
    if (plan.Draws.empty() || plan.K < 1 || plan.N < 1)
        throw CommandError(NoDrawsTaken);
    CheckImportTarget(source, target);
    if (plan.HasSecond()) {
        if (Trim(secondTarget).empty())
            throw CommandError(NoSecondTargetMessage);
        CheckImportTarget(source, secondTarget);
        if (SameTarget(target, secondTarget))
            throw CommandError(SecondIsTargetMessage);
    } else if (!Trim(secondTarget).empty()) {
        throw CommandError(SecondWithoutPicksMessage);
    }
    // Replaced whole in its own folder, which the new file may name by any path; the second
    // pool's file is staged too before either is renamed over its old file.
    FileReplacement file(target);
    std::optional<FileReplacement> second;
    if (plan.HasSecond())
        second.emplace(secondTarget);
    file.Stage(DrawsFileText(plan));
    if (!second) {
        file.Commit();
        return;
    }
    second->Stage(SecondDrawsFileText(plan));
    file.Commit();
    second->Commit();
}

} // namespace tarvelo
