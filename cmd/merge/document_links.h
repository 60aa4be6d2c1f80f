// The image links of each written document: the template's own and those that actions and
// columns give, resolved from where each comes from and written so that they resolve from the
// folder the document is written in, or embedded (--embed-images). Checked with the rest
// before the first write: an image that is not there is an error naming where its link came
// from (the row and the column, the option, or the template).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "image_links.h"
#include "svgfill/filler/template.h"

namespace svgfill::merge {

class DocumentLinks {
 public:
  // The links of the template and of the options, checked; `rowsPath` names the rows' file
  // ("-" or empty for none), whose folder a row's relative path starts from.
  void prepare(const filler::Template& filled, const MergePlan& plan, const std::string& rowsPath,
               bool embed, Findings& findings);

  // The images that row `row` links through columns, checked; the message names no row or
  // column, which the caller adds.
  [[nodiscard]] Error checkRow(const MergePlan& plan, std::uint64_t row, std::size_t column) const;
  // Whether column `column` of the rows links images.
  [[nodiscard]] bool columnLinks(const filler::Template& filled, const MergePlan& plan,
                                 std::size_t column) const;

  // Sets the links of one document, written into `folder` (absolute), or, for standard
  // output, nowhere known: links are then left as they are, but embedded ones. `row` is 0
  // without rows. Errors: an image that could not be read for embedding.
  [[nodiscard]] Error apply(filler::Template& filled, const MergePlan& plan, std::uint64_t row,
                            const std::optional<std::string>& folder);

  // True when no document needs anything of it.
  [[nodiscard]] bool idle() const noexcept { return idle_; }

 private:
  struct Link {
    std::string written;  // as the template or the option has it
    LinkedFile file;
    std::string absolute;  // for a local file
    std::string embedded;  // its data: URI, with --embed-images
  };
  [[nodiscard]] std::string linkFor(const Link& link,
                                    const std::optional<std::string>& folder) const;

  bool embed_ = false;
  bool idle_ = true;
  std::vector<Link> templateLinks_;
  std::vector<std::size_t> optionActions_;  // the option actions that link images
  std::vector<Link> optionLinks_;
  std::vector<bool> linkingColumns_;
  std::string rowsFolder_;       // absolute
  std::string rowsFolderShown_;  // as the rows' path names it, "" for the working folder
  std::string scratch_;
};

}  // namespace svgfill::merge
