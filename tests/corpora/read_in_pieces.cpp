// read_in_pieces: fills each named file as svgfill does (foo renamed bar), read whole and then
// handed out in pieces, in memory, and checks that every feeding gives the whole reading's text,
// error kind, message and line. tests/corpora/check_corpora.py runs it over the Debian corpora.
//
//   read_in_pieces [--seeds N] [--seed S]... [--cuts A,B,...]... [--every N]... [--show-cuts]
//                  FILE...
//
// --seeds N feeds each file in random pieces with the seeds 1 to N, --seed S with seed S (the
// cuts depend on the seed and the file's size only: tests/support/random_pieces.h), --cuts with
// exactly the cuts given, --every N in pieces of N bytes. One line per file on standard output, its fields separated by tabs:
//   same     PATH FEEDINGS PIECES LENGTH MESSAGE
//   differs  PATH FEEDINGS PIECES LENGTH MESSAGE FEEDING DIFFERENCE
// with the number of feedings and of pieces handed out beside the whole one, the length of the
// whole reading's text (-1 when refused) and its message (empty when accepted); a file that
// differs names its first feeding that did and how. --show-cuts adds a line "cuts PATH FEEDING
// A,B,..." for that feeding. Exit status 0 when every file came back the same, 1 otherwise, 2 on
// bad arguments.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "random_pieces.h"
#include "sources.h"
#include "svgfill/filler/fill.h"
#include "svgfill/xmltree/sinks.h"

namespace {

using svgfill::ErrorKind;
using svgfill::testing::RandomCuts;
using svgfill::testing::SplitSource;

struct Outcome {
  std::string text;
  std::string message;
  ErrorKind kind = ErrorKind::None;
  long long line = 0;
};

struct Feeding {
  std::string name;  // "seed 3" or "cuts 126919"
  std::vector<std::size_t> cuts;
};

// As svgfill FILE fills: the table foo -> bar, the document written to a sink as it is formed.
Outcome FillFed(std::string_view input, std::vector<std::size_t> cuts) {
  static const svgfill::filler::FillTable table{{"foo", "bar"}};
  SplitSource source(input, std::move(cuts));
  Outcome outcome;
  svgfill::xmltree::StringSink sink(outcome.text);
  const svgfill::Error err = svgfill::filler::Fill(source, table, sink);
  if (err) {
    outcome.text.clear();
    outcome.message = err.message();
    outcome.kind = err.kind();
    outcome.line = err.line();
  }
  return outcome;
}

// Bytes as a C string literal would show them: on one line, without tabs.
std::string Shown(std::string_view bytes) {
  std::string out = "\"";
  for (char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "\"";
}

// How `got` differs from `whole`, or empty when it does not.
std::string Difference(const Outcome& whole, const Outcome& got) {
  if (got.kind != whole.kind || got.message != whole.message || got.line != whole.line) {
    return "message " + Shown(got.message) + " where the whole reading gave " +
           Shown(whole.message);
  }
  if (got.text == whole.text) return {};
  std::size_t at = 0;
  while (at < got.text.size() && at < whole.text.size() && got.text[at] == whole.text[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  const std::string_view a(whole.text), b(got.text);
  return "text differs at byte " + std::to_string(at) + " (lengths " +
         std::to_string(whole.text.size()) + " and " + std::to_string(got.text.size()) +
         "): whole " + Shown(a.substr(from, at - from + 40)) + ", pieces " +
         Shown(b.substr(from, at - from + 40));
}

// A message in one field: backslashes, tabs and line feeds written as \\, \t and \n.
std::string OnOneLine(std::string_view message) {
  std::string out;
  for (char c : message) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

bool ParseNumber(std::string_view text, std::size_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

bool ParseCuts(std::string_view text, std::vector<std::size_t>& cuts) {
  while (true) {
    const std::size_t comma = text.find(',');
    std::size_t at = 0;
    if (!ParseNumber(text.substr(0, comma), at)) return false;
    cuts.push_back(at);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

std::string Joined(const std::vector<std::size_t>& cuts) {
  std::string out;
  for (std::size_t at : cuts) out += (out.empty() ? "" : ",") + std::to_string(at);
  return out;
}

int Usage() {
  std::fputs(
      "usage: read_in_pieces [--seeds N] [--seed S]... [--cuts A,B,...]... [--every N]... "
      "[--show-cuts] FILE...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> seeds;
  std::vector<std::vector<std::size_t>> fixed;
  std::vector<std::size_t> every;
  std::vector<std::string> files;
  bool showCuts = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::size_t number = 0;
    if (arg == "--show-cuts") {
      showCuts = true;
    } else if (arg == "--seeds" || arg == "--seed" || arg == "--cuts" || arg == "--every") {
      if (++i == argc) return Usage();
      if (arg == "--cuts") {
        fixed.emplace_back();
        if (!ParseCuts(argv[i], fixed.back())) return Usage();
      } else if (!ParseNumber(argv[i], number)) {
        return Usage();
      } else if (arg == "--seed") {
        seeds.push_back(number);
      } else if (arg == "--every") {
        if (number == 0) return Usage();
        every.push_back(number);
      } else {
        for (std::size_t s = 1; s <= number; ++s) seeds.push_back(s);
      }
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty()) return Usage();

  int status = 0;
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
      std::printf("unreadable\t%s\t%s\n", path.c_str(), std::strerror(errno));
      status = 1;
      continue;
    }
    std::vector<Feeding> feedings;
    for (const std::vector<std::size_t>& cuts : fixed) {
      feedings.push_back({"cuts " + Joined(cuts), cuts});
    }
    for (std::size_t piece : every) {
      feedings.push_back(
          {"every " + std::to_string(piece), svgfill::testing::EveryNBytes(input.size(), piece)});
    }
    for (std::size_t seed : seeds) {
      feedings.push_back({"seed " + std::to_string(seed), RandomCuts(input.size(), seed)});
    }

    const Outcome whole = FillFed(input, {});
    std::size_t pieces = 0;
    const Feeding* differing = nullptr;
    std::string difference;
    for (const Feeding& feeding : feedings) {
      pieces += feeding.cuts.size() + 1;
      difference = Difference(whole, FillFed(input, feeding.cuts));
      if (!difference.empty()) {
        differing = &feeding;
        break;
      }
    }
    const long long length =
        whole.kind == ErrorKind::None ? static_cast<long long>(whole.text.size()) : -1;
    std::printf("%s\t%s\t%zu\t%zu\t%lld\t%s", differing ? "differs" : "same", path.c_str(),
                feedings.size(), pieces, length, OnOneLine(whole.message).c_str());
    if (differing) {
      std::printf("\t%s\t%s\n", differing->name.c_str(), difference.c_str());
      if (showCuts) {
        std::printf("cuts\t%s\t%s\t%s\n", path.c_str(), differing->name.c_str(),
                    Joined(differing->cuts).c_str());
      }
      status = 1;
    } else {
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  return status;
}
