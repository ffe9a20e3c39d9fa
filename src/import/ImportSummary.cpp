// What a plan says of itself: the summary below the dialog's table and after tarvelo-cli import.
#include "import/Import.h"

#include "base/Integer.h"
#include "base/Plural.h"
#include "import/Cells.h"
#include "import/ImportChoices.h"
#include "import/Messages.h"

#include <algorithm>
#include <map>
#include <set>

namespace tarvelo {

using namespace importing;

namespace {

std::string RowsText(long long count) {
    return CountOf(count, RowsNominative);
}

// A long list of skipped rows, one line for each kind: how many, where, and the first in full.
std::vector<std::string> SkippedByKind(const std::vector<RowNote>& skipped) {
    // Row is one heading of the condensed list: a reason a row is left out and the words that
    // follow the count.
    struct Kind {
        SkipKind Value;
        const char* Text;
    };
    // The order here is the order of the printed lines. A SkipKind without an entry would vanish
    // from the long summary without a trace, so a new kind needs its line here.
    static constexpr Kind Kinds[] = {
        {SkipKind::NotATableRow, "не строки таблицы"},
        {SkipKind::HeaderAgain, "повторы заголовка"},
        {SkipKind::NoNumbers, "без основных чисел"},
        {SkipKind::Repeated, "повторы других строк, взятых один раз"},
        {SkipKind::OlderFaulty, "старше взятых тиражей, с числами, которых файл тиражей не держит"},
        {SkipKind::AfterUntil, "позже заданной даты, с числами, которых файл тиражей не держит"},
    };
    std::vector<std::string> lines;
    for (const Kind& kind : Kinds) {
        const RowNote* first = nullptr;
        int last = 0;
        long long count = 0;
        for (const RowNote& note : skipped)
            if (note.Kind == kind.Value) {
                first = first ? first : &note;
                last = note.Line;
                ++count;
            }
        if (count == 0)
            continue;
        std::string line = "  " + RowsText(count) + " " + kind.Text;
        // A single row names its line once; a range "4–4" would say nothing more.
        line += count == 1 ? ": строка " + Dec(first->Line)
                           : " (строки " + Dec(first->Line) + "–" + Dec(last) +
                                 "); первая — строка " + Dec(first->Line);
        lines.push_back(line + ": " + RowNoteText(*first) + ".");
    }
    return lines;
}

} // namespace

// A repeated row keeps just the line it repeats, with an empty reason, so its text has to be made
// here. Reading Reason directly would show nothing for such rows.
std::string RowNoteText(const RowNote& note) {
    return note.SameAs > 0 ? RepeatedRowNote(note.SameAs) : note.Reason;
}

// Each part is printed on the strength of its own fields, so a plan that was refused midway still
// reports what had been settled by then. The refusal itself comes last.
std::vector<std::string> ImportSummary(const ImportPlan& plan) {
    const SourceTable& table = plan.Table;
    std::vector<std::string> lines;
    lines.push_back("Прочитано строк источника: " + Dec(table.LineCount) + " (кодировка " +
                    EncodingName(table.Encoding) +
                    ", разделитель: " + DelimiterName(table.Delimiter) +
                    ", заголовок: " + (table.Header ? "есть" : "нет") + ").");
    if (!plan.Picks.empty()) {
        std::string names;
        // Neighbouring picks from one column name it once: picks in columns 2, 2 and 3 give two
        // names. Looking one element back is valid because a non-empty list of names means an
        // earlier pick exists. Columns beyond the header's names are passed over, so without names
        // the brackets are dropped.
        for (const NumberPick& pick : plan.Picks)
            if (static_cast<size_t>(pick.Column) < table.Names.size() &&
                (names.empty() || pick.Column != (&pick - 1)->Column))
                names += (names.empty() ? "" : ", ") +
                         Shortened(table.Names[static_cast<size_t>(pick.Column)]);
        lines.push_back("Основные числа: " + NumberPicksText(plan.Picks) +
                        (names.empty() ? "" : " (" + names + ")") + ", " + plan.PicksFrom + ".");
    }
    // With numbers from 0 the game has one more number than its highest: K = 6 and N = 44 read as
    // "6 из 45 (числа от 0 до 44)". An N that the user gave is printed as given.
    if (plan.K > 0 && plan.N > 0 && plan.FromZero && !plan.NGiven)
        lines.push_back("Игра: " + Dec(plan.K) + " из " + Dec(plan.N + 1) + " (числа от 0 до " +
                        Dec(plan.N) + ").");
    else if (plan.K > 0 && plan.N > 0)
        lines.push_back("Игра: " + Dec(plan.K) + " из " + Dec(plan.N) +
                        (plan.NGiven ? " (N задано)." : " (N — наибольшее встреченное число)."));
    if (plan.SecondK > 0 && plan.SecondN > 0)
        lines.push_back(
            "Второе поле: " + NumberPicksText(plan.SecondPicks) + ", " + Dec(plan.SecondK) +
            " из " + Dec(plan.SecondN) +
            (plan.SecondNGiven ? " (N задано)." : " (N — наибольшее встреченное число)."));
    if (!plan.OrderText.empty())
        lines.push_back("Порядок: " + plan.OrderText + ".");
    // The second count is of the rows that hold a draw, not of the source's lines: 200 taken of
    // 1500 such rows read "200 из 1500".
    if (!plan.Draws.empty())
        lines.push_back("Взято тиражей: " + Dec(static_cast<long long>(plan.Draws.size())) +
                        " из " + Dec(plan.DrawRowCount) + ", " + plan.IdsText + ".");
    if (!plan.Skipped.empty()) {
        lines.push_back("Пропущено: " + RowsText(static_cast<long long>(plan.Skipped.size())) +
                        ".");
        // Up to 20 rows are listed singly; from 21 on they are summed up by kind, in six lines at
        // most.
        constexpr size_t Listed = 20;
        if (plan.Skipped.size() <= Listed)
            for (const RowNote& note : plan.Skipped)
                lines.push_back("  строка " + Dec(note.Line) + ": " + RowNoteText(note) + ".");
        else
            for (const std::string& line : SkippedByKind(plan.Skipped))
                lines.push_back(line);
    }
    if (!plan.Ok())
        lines.push_back(plan.Error);
    return lines;
}

// Works in two passes: the first picks the table rows to show, in ascending order, and the second
// marks them and puts in the gaps. Draws, notes and refusals are all matched to rows by source
// line, which is not the row index.
PlanPreview PreviewPlan(const ImportPlan& plan, int firstRows) {
    const SourceTable& table = plan.Table;
    std::set<int> taken;
    for (const ImportedDraw& draw : plan.Draws)
        taken.insert(draw.Line);
    std::map<int, std::string> skipped;
    // If two notes share a line, the first is kept, as emplace does not overwrite.
    for (const RowNote& note : plan.Skipped)
        skipped.emplace(note.Line, RowNoteText(note));
    const int tableRows = static_cast<int>(table.RowCount());
    std::vector<int> shown;
    int refusedShown = 0;
    for (int r = 0; r < tableRows; ++r) {
        const int line = table.Line(static_cast<size_t>(r));
        // Refused rows at the start of the file use up this quota too. Once it is spent, a further
        // refused row is shown only if it is taken or among the first rows.
        const bool refused = plan.Refused.contains(line) && refusedShown < firstRows;
        refusedShown += refused;
        if (r < firstRows || taken.contains(line) || refused)
            shown.push_back(r);
    }
    PlanPreview preview;
    preview.Columns = static_cast<int>(table.Names.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        // Rows 9 and 50 shown next to each other leave out 50 - 9 - 1 = 40 rows.
        if (i > 0 && shown[i] > shown[i - 1] + 1)
            preview.Rows.push_back({.LeftOut = shown[i] - shown[i - 1] - 1});
        const auto row = static_cast<size_t>(shown[i]);
        preview.Columns = std::max(preview.Columns, static_cast<int>(table.Width(row)));
        // The reference holds until the next row is added to the vector, so it must not outlive
        // this pass of the loop.
        PreviewRow& shownRow = preview.Rows.emplace_back();
        shownRow.Row = shown[i];
        shownRow.Line = table.Line(row);
        // Refusal is tested before taking: a row can be in both sets, and the user must see why it
        // blocks the file rather than that it is taken.
        if (const auto refused = plan.Refused.find(shownRow.Line); refused != plan.Refused.end()) {
            shownRow.Mark = PreviewMark::Refused;
            shownRow.Note = refused->second;
        } else if (taken.contains(shownRow.Line)) {
            shownRow.Mark = PreviewMark::Taken;
            shownRow.Note = TakenRowNote;
            // An index into the preview's rows, gaps included, and not into the table.
            if (preview.FirstTaken < 0)
                preview.FirstTaken = static_cast<int>(preview.Rows.size()) - 1;
        } else if (const auto s = skipped.find(shownRow.Line);
                   s != skipped.end() && !s->second.empty()) {
            shownRow.Mark = PreviewMark::Skipped;
            shownRow.Note = s->second;
        }
    }
    // The rows after the last one shown: of 300 rows with 199 as the last index shown, 100 are
    // left. When no row is shown there is no gap either.
    if (!shown.empty() && shown.back() + 1 < tableRows)
        preview.Rows.push_back({.LeftOut = tableRows - shown.back() - 1});
    return preview;
}

} // namespace tarvelo
