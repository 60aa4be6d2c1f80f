/*
 * Puts the outcome of a check into words without writing any document: once as lines for people,
 * once as a JSON object. Both forms walk the template's labels, then the plan's actions, then the
 * rows and their paths, then the fonts and errors. An action, its origin and the template's facts
 * about it share one index. Paths are taken from the shard's slice alone, from shardBegin up to
 * but not including shardEnd. Problems in the findings do not stop a report; they change how it
 * ends.
 */
#include "report.h"

#include "text_display.h"

namespace svgfill::merge {

namespace {

using filler::ActionKind;

// Zero takes the plural: 0 gives "0 rows", 1 gives "1 row".
std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Two elements named a and b give "2 elements: a, b". The number is label.elements, not the length
// of the list of names.
std::string Elements(const filler::LabelFacts& label) {
  std::string names;
  for (const std::string& name : label.elementNames) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return Count(label.elements, "element", "elements") + ": " + names;
}

// Compares labels exactly, case included. Null means that no element carries the label, which
// WhatItDoes reports in words of its own.
const filler::LabelFacts* FindLabel(const filler::Template& filled, std::string_view label) {
  for (const filler::LabelFacts& facts : filled.labels()) {
    if (facts.label == label) return &facts;
  }
  return nullptr;
}

// These words are the "kind" values of the JSON report, so a changed word changes what scripts
// read. Attribute leaves the switch for the last return, which also gives the function a value on
// every path.
std::string_view KindName(ActionKind kind) {
  switch (kind) {
    case ActionKind::Rename:
      return "rename";
    case ActionKind::Text:
      return "text";
    case ActionKind::StyleProperty:
      return "style";
    case ActionKind::Visibility:
      return "visibility";
    case ActionKind::Code:
      return "code";
    case ActionKind::Attribute:
      break;
  }
  return "attribute";
}

// Builds the phrase from the kind of action, then the label, then the elements found for it. `i`
// is used for plan.actions, plan.origins and filled.facts alike, so the three must stay in the
// same order.
std::string WhatItDoes(const filler::Template& filled, const MergePlan& plan, std::size_t i) {
  const filler::Action& action = plan.actions[i];
  std::string what;
  switch (action.kind) {
    case ActionKind::Rename:
      what = "renames";
      break;
    case ActionKind::Text:
      what = "the text of";
      break;
    case ActionKind::Attribute:
      what = "attribute " + action.attribute + " of";
      break;
    case ActionKind::StyleProperty:
      what = "style property " + action.attribute + " of";
      break;
    case ActionKind::Visibility:
      what = "the visibility of";
      break;
    case ActionKind::Code:
      what = "a code " + action.attribute + " in place of";
      break;
  }
  what += " " + ShowText(action.label);
  const filler::LabelFacts* label = FindLabel(filled, action.label);
  if (label != nullptr) {
    what += " (" + Elements(*label) + ")";
    // plan.rows is followed only for an action that comes from a column, so such an action needs a
    // plan with rows; an action from an option works without them.
    if (filled.facts(i).linksImages) {
      what +=
          plan.origins[i].column ? ", images beside " + plan.rows->name : std::string(", an image");
    }
    return what;
  }
  const ActionOrigin& origin = plan.origins[i];
  // A column that matches no element may still be used in the output paths. The phrase built so
  // far is then dropped, as the column changes nothing in the document.
  if (origin.column && plan.pattern != nullptr && plan.pattern->usesColumn(origin.index)) {
    return "only the paths: no element is labelled " + ShowText(action.label);
  }
  return what + " (no element)";
}

// A tab is spelled out, since the character itself could not be seen in the message; other
// delimiters are shown through ShowText.
std::string FormatName(const RowTable& rows) {
  switch (rows.format) {
    case RowFormat::Csv:
      return std::string("CSV, delimiter ") + (rows.delimiter == '\t'
                                                   ? std::string("tab")
                                                   : ShowText(std::string(1, rows.delimiter)));
    case RowFormat::Json:
      return "JSON";
    case RowFormat::JsonLines:
      break;
  }
  return "JSON Lines";
}

// The rows written: those of the shard's slice that the checks let through.
std::size_t Written(const MergePlan& plan) {
  std::size_t n = 0;
  // `refused` is indexed by position in the selection, not by row number. With a slice from 10 to
  // 14 and position 12 refused, positions 10, 11 and 13 count, which gives 3.
  for (std::size_t i = plan.shardBegin; i < plan.shardEnd; ++i) n += plan.refused[i] ? 0 : 1;
  return n;
}

std::string FontList(const std::vector<std::string>& families) {
  std::string out;
  for (const std::string& family : families) {
    if (!out.empty()) out += ", ";
    out += ShowText(family);
  }
  return out;
}

// A JSON string: quotes, backslashes and control characters escaped; the rest is UTF-8 as the
// checks let through (a byte that is not is written as U+FFFD's escape).
void JsonString(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kDigits[c >> 4];
      out += kDigits[c & 0xF];
    } else if (c >= 0x80) {
      // Whole sequences only, so that the output stays UTF-8 whatever the input held.
      std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      // The first byte tells the length: 0xC3 asks for 2 bytes, 0xE2 for 3. A stray continuation
      // byte, 0xC0 or 0xC1 gets 0 and is never whole. The size is tested before the loop below
      // reads ahead.
      bool whole = n > 0 && i + n <= text.size();
      for (std::size_t k = 1; whole && k < n; ++k) {
        whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      }
      if (!whole) {
        out += "\\ufffd";
        continue;
      }
      out.append(text.substr(i, n));
      // The loop's own ++i steps over the last byte of the sequence.
      i += n - 1;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace

// Without rows, the lines on the table, the shard and the paths are left out. The closing "a merge
// would ..." is a promise made only when there are no findings; otherwise the number of errors
// stands in its place.
std::string CheckReport(const filler::Template& filled, const MergePlan& plan,
                        const Findings& findings, const OutputFacts& output) {
  std::string out =
      plan.templateName + ": " + Count(filled.labels().size(), "label", "labels") + "\n";
  for (const filler::LabelFacts& label : filled.labels()) {
    out += "  " + ShowText(label.label) + ": " + Elements(label) + "\n";
  }
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    out += plan.origins[i].display + ": " + WhatItDoes(filled, plan, i) + "\n";
  }
  if (plan.rows != nullptr) {
    const RowTable& rows = *plan.rows;
    out += rows.name + ": " + FormatName(rows) + ", " + rows.encoding + ", " +
           Count(rows.columns.size(), "column", "columns") + ", " +
           Count(rows.rowCount(), "row", "rows") + "\n";
    const std::size_t written = Written(plan);
    if (output.sharded) {
      // shardBegin counts from 0 and shardEnd is exclusive, so 10 and 20 read as "rows 11 to 20".
      // These are places in the selection, not row numbers of the file.
      out += "--shard: rows " + std::to_string(plan.shardBegin + 1) + " to " +
             std::to_string(plan.shardEnd) + " of the " + std::to_string(plan.selected.size()) +
             " selected\n";
    }
    if (plan.pattern == nullptr) {
      out += "no --out: no paths\n";
    } else if (plan.book && written > 0) {
      // The search has no bound of its own: written > 0 guarantees that the slice holds a row that
      // was not refused, where it stops.
      std::size_t first = plan.shardBegin;
      while (plan.refused[first]) ++first;
      out += "one PDF: " + ShowText(plan.path(first)) + ", a page per row\n";
    } else if (written > 0) {
      // The two searches close in from both ends on the first and last rows let through. If only
      // one row was, both stop at it and its path is shown once.
      std::size_t first = plan.shardBegin, last = plan.shardEnd - 1;
      while (plan.refused[first]) ++first;
      while (plan.refused[last]) --last;
      out += "paths: " + ShowText(plan.path(first));
      if (written > 1) out += " to " + ShowText(plan.path(last));
      out += "\n";
    }
  }
  if (!output.missingFonts.empty()) {
    out += "fonts that no installed font has: " + FontList(output.missingFonts) + "\n";
  }
  if (plan.rows != nullptr && findings.empty()) {
    const std::size_t written = Written(plan);
    const std::string kind =
        IsDrawn(output.kind)
            ? " (" + std::string(output.kind == OutputKind::Pdf ? "PDF" : "PNG") + ")"
            : std::string();
    out += plan.book ? "a merge would write one PDF of " + Count(written, "page", "pages") + "\n"
                     : "a merge would write " + Count(written, "file", "files") + kind + "\n";
  } else if (plan.rows == nullptr && findings.empty()) {
    out += IsDrawn(output.kind) ? std::string("a merge would draw the document as a ") +
                                      (output.kind == OutputKind::Pdf ? "PDF" : "PNG") + "\n"
                                : "a merge would write the document\n";
  }
  if (!findings.empty()) out += Count(findings.messages().size(), "error", "errors") + "\n";
  return out;
}

// Each list writes its comma before every item but the first, so an empty list comes out as [].
// Names, paths and messages go through JsonString; only fixed words are quoted directly. "rows"
// and "outputs" are present only when the plan has rows, so a reader must allow for their absence.
std::string CheckReportJson(const filler::Template& filled, const MergePlan& plan,
                            const Findings& findings, const OutputFacts& output) {
  std::string out = "{\"template\":";
  JsonString(out, plan.templateName);
  out += ",\"labels\":[";
  bool first = true;
  for (const filler::LabelFacts& label : filled.labels()) {
    out += first ? "" : ",";
    first = false;
    out += "{\"label\":";
    JsonString(out, label.label);
    out += ",\"elements\":" + std::to_string(label.elements) + ",\"names\":[";
    for (std::size_t k = 0; k < label.elementNames.size(); ++k) {
      if (k > 0) out += ",";
      JsonString(out, label.elementNames[k]);
    }
    out += "]}";
  }
  out += "],\"imageLinks\":[";
  for (std::size_t k = 0; k < filled.imageLinks().size(); ++k) {
    if (k > 0) out += ",";
    out += "{\"link\":";
    JsonString(out, filled.imageLinks()[k].link);
    out += ",\"element\":";
    JsonString(out, filled.imageLinks()[k].elementName);
    out += "}";
  }
  out += "],\"actions\":[";
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    const filler::Action& action = plan.actions[i];
    const ActionOrigin& origin = plan.origins[i];
    out += i > 0 ? "," : "";
    out += "{\"from\":";
    if (origin.column) {
      out += "\"column\",\"column\":";
      // origin.index is used as a column index only under origin.column, and plan.rows must be set
      // for such an action.
      JsonString(out, plan.rows->columns[origin.index]);
    } else {
      out += "\"option\"";
    }
    out += ",\"kind\":\"" + std::string(KindName(action.kind)) + "\",\"label\":";
    JsonString(out, action.label);
    // action.attribute holds a different thing for each kind, so it goes out under a key to match:
    // "attribute", "code" or "property". Renames, texts and visibility have no such key.
    if (action.kind == ActionKind::Attribute) {
      out += ",\"attribute\":";
      JsonString(out, action.attribute);
    }
    if (action.kind == ActionKind::Code) {
      out += ",\"code\":";
      JsonString(out, action.attribute);
    }
    if (action.kind == ActionKind::StyleProperty) {
      out += ",\"property\":";
      JsonString(out, action.attribute);
    }
    if (filled.facts(i).linksImages) out += ",\"linksImages\":true";
    out += ",\"elements\":" + std::to_string(filled.facts(i).elements);
    // True for a column used in the paths even when it fills elements too; the text report
    // mentions the paths only for a column without elements.
    const bool inPath =
        origin.column && plan.pattern != nullptr && plan.pattern->usesColumn(origin.index);
    out += std::string(",\"inPath\":") + (inPath ? "true" : "false") + "}";
  }
  out += "]";
  if (plan.rows != nullptr) {
    const RowTable& rows = *plan.rows;
    out += ",\"rows\":{\"file\":";
    JsonString(out, rows.name);
    out += ",\"format\":\"";
    out += rows.format == RowFormat::Csv    ? "csv"
           : rows.format == RowFormat::Json ? "json"
                                            : "jsonl";
    out += "\"";
    if (rows.format == RowFormat::Csv) {
      out += ",\"delimiter\":";
      JsonString(out, std::string(1, rows.delimiter));
    }
    out += ",\"encoding\":";
    JsonString(out, rows.encoding);
    out += ",\"columns\":[";
    for (std::size_t c = 0; c < rows.columns.size(); ++c) {
      if (c > 0) out += ",";
      JsonString(out, rows.columns[c]);
    }
    out += "],\"count\":" + std::to_string(rows.rowCount()) + "}";
    out += ",\"outputs\":[";
    // Refused rows keep their entry, so the list has the length and order of the slice. "row" is
    // the number from the selection, which with some rows left out differs from the position i.
    for (std::size_t i = plan.shardBegin; i < plan.shardEnd; ++i) {
      if (i > plan.shardBegin) out += ",";
      out += "{\"row\":" + std::to_string(plan.selected[i]) + ",\"path\":";
      // plan.path is asked only when there is a pattern and the row was let through.
      if (plan.refused[i] || plan.pattern == nullptr) {
        out += "null";
      } else {
        JsonString(out, plan.path(i));
      }
      out += "}";
    }
    out += "]";
  }
  // The members from here on are always present and bring their own leading comma, so they follow
  // "actions" or "outputs" equally well.
  out += ",\"output\":{\"kind\":\"" + std::string(NameOf(output.kind)) +
         "\",\"onePdf\":" + (plan.book ? "true" : "false") + "}";
  out += ",\"missingFonts\":[";
  for (std::size_t i = 0; i < output.missingFonts.size(); ++i) {
    if (i > 0) out += ",";
    JsonString(out, output.missingFonts[i]);
  }
  out += "]";
  out += ",\"errors\":[";
  for (std::size_t i = 0; i < findings.messages().size(); ++i) {
    if (i > 0) out += ",";
    JsonString(out, findings.messages()[i]);
  }
  // "ok" depends on the findings alone; the list of missing fonts is not consulted here.
  out += std::string("],\"ok\":") + (findings.empty() ? "true" : "false") + "}\n";
  return out;
}

}  // namespace svgfill::merge
