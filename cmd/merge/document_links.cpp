/*
 * Rewrites the image links of a merge so that they resolve from the folder of the written
 * document, or replaces them with data: URIs. prepare comes first: it resolves the links of the
 * template and the options, adds unreadable images to the findings and notes which columns link
 * images. checkRow tests one cell, and apply sets the links of one document through linkFor,
 * relying on the indexes and folders that prepare stored. Images embedded by prepare are reused
 * for later documents, while a row's images are read when apply reaches that row.
 */
#include "document_links.h"

#include "text_display.h"

namespace svgfill::merge {

namespace {

// The path as the user would name it: from the folder given with the file that holds the link.
std::string Shown(std::string_view folder, std::string_view path) {
  // With folder "data", "img/a.png" is shown as "data/img/a.png"; an absolute path does not depend
  // on the folder.
  if (folder.empty() || path.starts_with('/')) return std::string(path);
  return std::string(folder) + "/" + std::string(path);
}

std::string ImageProblem(std::string_view from, std::string_view link, const Error& err) {
  return std::string(from) + ": the image " + ShowText(link) +
         " cannot be read: " + UserMessage(err);
}

}  // namespace

// The order of the tests matters: a link that is no local file stays as written even when
// embedding, and embedding comes before the test for an absolute path. The suffix goes back on
// after a relative link or a data: URI, so "a.svg#icon" keeps its "#icon".
std::string DocumentLinks::linkFor(const Link& link,
                                   const std::optional<std::string>& folder) const {
  if (!link.file.local) return link.written;
  if (embed_) return link.embedded + link.file.suffix;
  if (link.file.absolute || !folder) return link.written;
  return RelativeLink(*folder, link.absolute) + link.file.suffix;
}

// Meant for one call per object, since the lists are appended to and not cleared. A bad image
// becomes a finding and the loop goes on, so one run can report several.
void DocumentLinks::prepare(const filler::Template& filled, const MergePlan& plan,
                            const std::string& rowsPath, bool embed, Findings& findings) {
  embed_ = embed;
  const std::string templateFolder =
      plan.templatePath == "-" ? std::string() : FolderOf(plan.templatePath);
  for (const filler::ImageLinkFacts& facts : filled.imageLinks()) {
    Link link{facts.link, ReadLink(facts.link), {}, {}};
    if (link.file.local) {
      link.absolute = AbsolutePath(templateFolder, link.file.path);
      if (embed) {
        const std::string shown = Shown(templateFolder, link.file.path);
        if (Error err = DataUri(link.absolute, shown, link.embedded)) {
          findings.add(ImageProblem(plan.templateName + ": <" + facts.elementName + ">" +
                                        (facts.id.empty() ? "" : " " + ShowText(facts.id)),
                                    facts.link, err));
        }
      }
    }
    // Links that are no local file are stored too, because apply passes the position in this list
    // to setImageLink.
    templateLinks_.push_back(std::move(link));
  }
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    // Actions fed by a column are left to apply, which reads their value from the cell of each
    // row.
    if (plan.origins[i].column || !filled.facts(i).linksImages) continue;
    const filler::Action& action = plan.actions[i];
    Link link{action.value, ReadLink(action.value), {}, {}};
    if (link.file.local) {
      link.absolute = AbsolutePath({}, link.file.path);
      Error err = embed ? DataUri(link.absolute, link.file.path, link.embedded)
                        : CheckReadable(link.absolute, link.file.path);
      if (err) findings.add(ImageProblem(plan.origins[i].display, action.value, err));
    }
    optionActions_.push_back(i);
    optionLinks_.push_back(std::move(link));
  }
  if (plan.rows != nullptr) {
    // With the working folder "/work", "data/rows.csv" gives "data" for messages and "/work/data"
    // for opening files.
    rowsFolderShown_ = rowsPath == "-" ? std::string() : FolderOf(rowsPath);
    rowsFolder_ = AbsolutePath({}, rowsFolderShown_);
    linkingColumns_.assign(plan.rows->columns.size(), false);
    for (std::size_t c = 0; c < plan.rows->columns.size(); ++c) {
      linkingColumns_[c] = filled.facts(plan.firstColumn + c).linksImages;
    }
  }
  bool any = !optionLinks_.empty() || !templateLinks_.empty();
  for (bool linking : linkingColumns_) any = any || linking;
  idle_ = !any;
}

bool DocumentLinks::columnLinks(const filler::Template&, const MergePlan&,
                                std::size_t column) const {
  // Without rows the vector stays empty, so the bounds test answers false.
  return column < linkingColumns_.size() && linkingColumns_[column];
}

// Needs plan.rows to be set. It opens the image without looking at its kind, even when embedding,
// so an unknown kind shows up in apply.
Error DocumentLinks::checkRow(const MergePlan& plan, std::uint64_t row, std::size_t column) const {
  const std::string_view cell = plan.rows->cell(row, column);
  const LinkedFile file = ReadLink(cell);
  if (!file.local) return {};
  const std::string shown = Shown(rowsFolderShown_, file.path);
  const std::string absolute = AbsolutePath(rowsFolder_, file.path);
  if (Error err = CheckReadable(absolute, shown)) {
    return Error(ErrorKind::InvalidArgument,
                 "the image " + ShowText(cell) + " cannot be read: " + UserMessage(err));
  }
  return {};
}

Error DocumentLinks::apply(filler::Template& filled, const MergePlan& plan, std::uint64_t row,
                           const std::optional<std::string>& folder) {
  if (idle_ || (!folder && !embed_)) return {};
  for (std::size_t i = 0; i < templateLinks_.size(); ++i) {
    if (Error err = filled.setImageLink(i, linkFor(templateLinks_[i], folder))) return err;
  }
  for (std::size_t k = 0; k < optionActions_.size(); ++k) {
    if (Error err = filled.set(optionActions_[k], linkFor(optionLinks_[k], folder))) return err;
  }
  if (plan.rows == nullptr || row == 0) return {};
  for (std::size_t c = 0; c < linkingColumns_.size(); ++c) {
    if (!linkingColumns_[c]) continue;
    const std::string_view cell = plan.rows->cell(row, c);
    Link link{std::string(cell), ReadLink(cell), {}, {}};
    // For such a cell apply sets nothing, and the action keeps the value it already has.
    if (!link.file.local) continue;
    link.absolute = AbsolutePath(rowsFolder_, link.file.path);
    if (embed_) {
      if (Error err =
              DataUri(link.absolute, Shown(rowsFolderShown_, link.file.path), link.embedded)) {
        return err;
      }
    } else if (!folder) {
      continue;
    }
    scratch_ = linkFor(link, folder);
    if (Error err = filled.set(plan.firstColumn + c, scratch_)) return err;
  }
  return {};
}

}  // namespace svgfill::merge
