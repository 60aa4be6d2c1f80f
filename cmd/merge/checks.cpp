/*
 * Finds, before anything is written, what would make a merge fail or do nothing, and records it as
 * messages in Findings instead of stopping at the first. CheckActions compares each action with
 * the facts the template holds under the same index. CheckRows settles which rows are written,
 * tries their cells against the column actions and builds their paths, then in a second pass looks
 * for clashing paths and folders that cannot be opened. It replaces the plan's selection, refusals
 * and paths, and needs plan.rows, plan.firstColumn and any plan.pattern set beforehand.
 */
#include "checks.h"

#include <unordered_map>
#include <unordered_set>

#include "document_links.h"
#include "common/out_of_memory.h"
#include "safe_path.h"
#include "svgfill/xmltree/names.h"
#include "text_display.h"

namespace svgfill::merge {

namespace {

using filler::ActionFacts;
using filler::ActionKind;
using xmltree::QuoteString;

// Only the first character decides, and only in lower case: "image" gives "an <image>", "rect"
// gives "a <rect>", and a prefixed "svg:image" gives "a <svg:image>".
std::string Article(std::string_view name) {
  return std::string(name.find_first_of("aeiou") == 0 ? "an <" : "a <") + std::string(name) + ">";
}

std::string ListCommand(const MergePlan& plan) {
  return plan.templatePath == "-"
             ? "svgfill-merge --check - lists them all"
             : "svgfill-merge --check " + plan.templatePath + " lists them all";
}

// Builds one message from the hints that apply: what DescribeHidden tells of the label, an element
// that has the label as its id, and last either the closest label or that there are none.
std::string Unreached(const filler::Template& filled, const MergePlan& plan,
                      const filler::Action& action, const ActionFacts& facts) {
  std::string message = plan.templateName + " has no element labelled " + ShowText(action.label);
  if (std::string hidden = DescribeHidden(action.label); !hidden.empty()) {
    message += " (" + hidden + ")";
  }
  std::vector<std::string_view> labels;
  for (const filler::LabelFacts& label : filled.labels()) labels.push_back(label.label);
  if (!facts.elementWithIdAsLabel.empty()) {
    message += "; " + Article(facts.elementWithIdAsLabel) + " has it as its id, but actions " +
               "select by inkscape:label (Inkscape's Label), not by id";
  }
  // Without labels ClosestText has nothing to choose from, so the message ends here.
  if (labels.empty()) {
    return message + "; " + plan.templateName + " has no labels at all";
  }
  return message + "; the closest label is " + ShowText(ClosestText(action.label, labels)) + " (" +
         ListCommand(plan) + ")";
}

}  // namespace

std::string UserMessage(const Error& err) {
  std::string_view text = err.message();
  // Each prefix is tried once, in this order, so "filler: xmltree: x" becomes "x" but "xmltree:
  // filler: x" keeps "filler: x".
  for (std::string_view prefix : {"filler: ", "xmltree: ", "xml: "}) {
    if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  }
  return std::string(text);
}

// Index i means the same action in plan.actions, plan.origins and the template's facts, so the
// three must stay in step. One action can give several findings.
void CheckActions(const filler::Template& filled, const MergePlan& plan, bool allowMissing,
                  Findings& findings) {
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    const filler::Action& action = plan.actions[i];
    const ActionOrigin& origin = plan.origins[i];
    const ActionFacts& facts = filled.facts(i);
    // The later tests speak of an element the action reaches, so without one the loop moves on in
    // any case; allowMissing, or a column used in the output path, only drops the message.
    if (facts.elements == 0) {
      // A column that names the path reaches that.
      const bool inPath =
          origin.column && plan.pattern != nullptr && plan.pattern->usesColumn(origin.index);
      if (!allowMissing && !inPath) {
        findings.add(origin.display + ": " + Unreached(filled, plan, action, facts));
      }
      continue;
    }
    if (!facts.elementInDroppedLine.empty()) {
      findings.add(origin.display + ": the <" + facts.elementInDroppedLine + "> labelled " +
                   ShowText(action.label) +
                   " is a line of a text whose lines another action's text replaces, so no "
                   "document has it");
    }
    // A column has no single value to try here; CheckRows tries its cells row by row. A code on
    // something other than a <rect> is left to the next test, so that it is not reported twice.
    if (!origin.column && (action.kind != ActionKind::Code || facts.elementNotRect.empty())) {
      if (Error err = filled.check(i, action.value)) {
        findings.add(origin.display + ": " + UserMessage(err));
      }
    }
    if (action.kind == ActionKind::Code && !facts.elementNotRect.empty()) {
      findings.add(origin.display + ": the element labelled " + ShowText(action.label) + " is " +
                   Article(facts.elementNotRect) + "; a code takes the place of a <rect>");
    }
    if (action.kind == ActionKind::Text && !facts.elementWithoutText.empty()) {
      findings.add(origin.display + ": the element labelled " + ShowText(action.label) + " is " +
                   Article(facts.elementWithoutText) +
                   ", with no text element in or under it to take a text");
    }
    if (action.kind == ActionKind::Attribute && !facts.overridingStyle.empty()) {
      findings.add(origin.display + ": the style of the <" + facts.elementWithStyle +
                   "> labelled " + ShowText(action.label) + " sets " + action.attribute +
                   ", which wins over the attribute: " + QuoteString(facts.overridingStyle) +
                   "; set the style instead (" + action.label + "@style:" + action.attribute + ")");
    }
  }
}

void CheckRows(const filler::Template& filled, const std::vector<RowRange>& only,
               const DocumentLinks& links, MergePlan& plan, Findings& findings) {
  const RowTable& rows = *plan.rows;
  const std::uint64_t count = rows.rowCount();
  plan.selected.clear();
  if (only.empty()) {
    for (std::uint64_t row = 1; row <= count; ++row) plan.selected.push_back(row);
  } else {
    // Rows count from 1, so index 0 stays unused. Marking rows first makes overlapping ranges
    // harmless: of ten rows, "4-5,2-4" selects 2, 3, 4 and 5, each once and in the table's order.
    std::vector<bool> taken(count + 1, false);
    for (const RowRange& range : only) {
      if (range.first > count) {
        findings.add("--only: row " + std::to_string(range.first) + " is past the last row, " +
                     std::to_string(count));
        continue;
      }
      // UINT64_MAX stands for an open end and is no mistake. Any other end past the table is
      // reported, yet the rows that do exist are still taken, so their own problems show in the
      // same run.
      if (range.last != UINT64_MAX && range.last > count) {
        findings.add("--only: row " + std::to_string(range.last) + " is past the last row, " +
                     std::to_string(count));
      }
      for (std::uint64_t row = range.first; row <= std::min(range.last, count); ++row) {
        taken[row] = true;
      }
    }
    for (std::uint64_t row = 1; row <= count; ++row) {
      if (taken[row]) plan.selected.push_back(row);
    }
  }

  const std::size_t columns = rows.columns.size();
  std::vector<std::string_view> cells(columns);
  std::unordered_map<std::string_view, std::size_t> byPath;  // into plan.selected
  std::unordered_set<std::string> folders;
  FolderBeneath beneath(plan.pattern != nullptr ? plan.pattern->folderEnd() : std::string::npos);
  OutputPlace place;
  std::string path;
  plan.refused.assign(plan.selected.size(), false);
  plan.paths.clear();
  plan.pathEnds.clear();
  plan.pathEnds.reserve(plan.selected.size());
  for (std::size_t i = 0; i < plan.selected.size(); ++i) {
    const std::uint64_t row = plan.selected[i];
    // Both steps belong together: the message goes in as one of a single row, which leaves
    // generalCount() alone, and the flag marks that row's place in plan.selected.
    auto refuse = [&](std::string message) {
      findings.addRow(rows.name + ": " + rows.place(row) + ": " + message);
      plan.refused[i] = true;
    };
    // The cells of such a row are not looked at, but it still gets an end in pathEnds, equal to
    // the one before, because plan.path(i) needs one entry per selected row.
    if (std::string_view problem = rows.problem(row); !problem.empty()) {
      refuse(std::string(problem));
      plan.pathEnds.push_back(plan.paths.size());
      continue;
    }
    for (std::size_t c = 0; c < columns; ++c) {
      cells[c] = rows.cell(row, c);
      // Column c is the action at firstColumn + c. The loop goes on after a bad cell, so each bad
      // column of a row is reported.
      if (Error err = filled.check(plan.firstColumn + c, cells[c])) {
        cmd::ThrowIfOutOfMemory(err);  // as the checks' own allocations do
        refuse("column " + ShowText(rows.columns[c]) + ": " + UserMessage(err));
      } else if (links.columnLinks(filled, plan, c)) {
        if (Error linked = links.checkRow(plan, row, c)) {
          refuse("column " + ShowText(rows.columns[c]) + ": " + UserMessage(linked));
        }
      }
    }
    path.clear();
    if (plan.pattern != nullptr) {
      // A pattern that fails may leave part of a path behind; it is cleared so that the row counts
      // as having none.
      if (Error err = plan.pattern->expand(row, cells, path)) {
        refuse(UserMessage(err));
        path.clear();
      }
    }
    // Paths lie end to end in one string: "a.svg", an empty one and "b.svg" give "a.svgb.svg" with
    // the ends 5, 5 and 10.
    plan.paths += path;
    plan.pathEnds.push_back(plan.paths.size());
  }
  // Paths are compared once all are made: the storage no longer moves.
  for (std::size_t i = 0; i < plan.selected.size(); ++i) {
    std::string_view written = plan.path(i);
    if (written.empty()) continue;
    // The map keeps the first row of each path, so a third row with the same path is reported
    // against the first, not the second. Only the later rows are refused.
    auto [earlier, isNew] = byPath.try_emplace(written, i);
    // In a book the first row has already had its folder looked at, so the others need nothing
    // more.
    if (!isNew && plan.book) continue;
    if (!isNew) {
      const std::uint64_t first = plan.selected[earlier->second];
      const std::uint64_t row = plan.selected[i];
      findings.addRow(rows.name + ": " + rows.place(row) + " and " + rows.place(first) +
                      " would both write " + QuoteString(written));
      plan.refused[i] = true;
      continue;
    }
    // Folders are not made: each must be there, and reached as the merge will write there,
    // without a symbolic link below the pattern's folder. Each is opened once, with the first
    // path into it; the files themselves are looked at as they are written.
    const std::size_t slash = written.rfind('/');
    if (slash == std::string_view::npos || plan.pattern == nullptr) continue;
    // The folder of "out/a/1.svg" is "out/a"; for "/1.svg" the slash itself is kept, giving "/"
    // rather than an empty name.
    if (!folders.insert(std::string(written.substr(0, slash == 0 ? 1 : slash))).second) continue;
    if (Error err = beneath.open(std::string(written), place)) {
      findings.addRow(rows.name + ": " + rows.place(plan.selected[i]) + ": " + UserMessage(err));
      plan.refused[i] = true;
    }
  }
}

}  // namespace svgfill::merge
