// Everything a merge checks before it writes the first file: that each action and column
// reaches something in the template and fits what it reaches, and that every row's values and
// output path are good. Each check adds findings; a new kind of action or column adds its own
// check here and its facts to the template's (svgfill/filler/template_facts.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "out_pattern.h"
#include "row_table.h"
#include "svgfill/filler/template.h"

namespace svgfill::merge {

class DocumentLinks;

// Where an action comes from: an option of the command line or a column of the rows.
struct ActionOrigin {
  bool column = false;
  std::size_t index = 0;  // the column's index, for a column
  std::string display;    // "--text name", "rows.csv: column \"name\""
};

// The messages of a check, in the order found: those of the template and the columns, which
// stop any merge, and those of single rows, which --keep-going skips.
class Findings {
 public:
  void add(std::string message) {
    messages_.push_back(std::move(message));
    ++general_;
  }
  void addRow(std::string message) { messages_.push_back(std::move(message)); }
  [[nodiscard]] bool empty() const noexcept { return messages_.empty(); }
  [[nodiscard]] std::size_t generalCount() const noexcept { return general_; }
  [[nodiscard]] const std::vector<std::string>& messages() const noexcept { return messages_; }

 private:
  std::vector<std::string> messages_;
  std::size_t general_ = 0;
};

// What the merge is to do, as checked.
struct MergePlan {
  std::string templateName;  // as the messages call it
  std::string templatePath;  // as given ("-" for standard input)
  std::vector<filler::Action> actions;
  std::vector<ActionOrigin> origins;  // one per action
  std::size_t firstColumn = 0;        // the first column's action
  const RowTable* rows = nullptr;     // null without --rows
  const OutPattern* pattern = nullptr;
  // The rows to write, counted from 1, each with its path and whether a check refused it.
  std::vector<std::uint64_t> selected;
  std::vector<bool> refused;
  std::string paths;
  std::vector<std::size_t> pathEnds;
  // One PDF with a page per row: every row has the same path, which is not a clash.
  bool book = false;
  // The slice of `selected` that --shard writes: [shardBegin, shardEnd).
  std::size_t shardBegin = 0;
  std::size_t shardEnd = 0;

  [[nodiscard]] std::string_view path(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : pathEnds[i - 1];
    return std::string_view(paths).substr(start, pathEnds[i] - start);
  }
};

// An error's message in the user's terms: without the libraries' own prefixes ("filler: ").
[[nodiscard]] std::string UserMessage(const Error& err);

// The actions and columns against the template's facts.
void CheckActions(const filler::Template& filled, const MergePlan& plan, bool allowMissing,
                  Findings& findings);

// The rows --only names (every row without it), their cells, the images they link (through
// `links`) and their paths; fills plan.selected, plan.refused and the paths.
void CheckRows(const filler::Template& filled, const std::vector<RowRange>& only,
               const DocumentLinks& links, MergePlan& plan, Findings& findings);

}  // namespace svgfill::merge
