// The names every table knows from the start: each is found under its own id, with the parts
// and the name test result the rules give it; texts that differ from one by a byte anywhere,
// including the bytes the lookup's key does not hold, are not found; and a table adds other
// names after them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tree/arena.h"
#include "tree/known_names.h"
#include "tree/name_table.h"
#include "text/text_check.h"

namespace svgfill::testing {
namespace {

using xmltree::FindKnownName;
using xmltree::kKnownNameFacts;
using xmltree::kKnownNames;
using xmltree::KnownNameText;
using xmltree::NameId;

constexpr NameId kNotFound = 0xFFFFFFFF;

TEST(KnownNames, EachIsFoundUnderItsIdOnce) {
  EXPECT_EQ(KnownNameText(xmltree::kEmptyName), "");
  EXPECT_EQ(KnownNameText(xmltree::kXmlPrefix), "xml");
  EXPECT_EQ(KnownNameText(xmltree::kXmlnsName), "xmlns");
  EXPECT_EQ(KnownNameText(xmltree::kXmlNamespace), "http://www.w3.org/XML/1998/namespace");
  for (NameId id = 0; id < kKnownNames; ++id) {
    const std::string text(KnownNameText(id));  // a copy: found by its bytes, not its address
    EXPECT_EQ(FindKnownName(text), id) << text;
  }
}

TEST(KnownNames, PartsAndNameTestFollowTheRules) {
  for (NameId id = 0; id < kKnownNames; ++id) {
    const std::string_view text = KnownNameText(id);
    const xmltree::NameFacts& facts = kKnownNameFacts[id];
    EXPECT_EQ(facts.isName, !text.empty() && xmltree::IsXmlName(text)) << text;
    EXPECT_TRUE(facts.split) << text;
    if (!facts.isName) continue;
    const xmltree::NameParts& k = facts.parts;
    const std::size_t colon = text.find(':');
    const bool many = colon != std::string_view::npos && text.find(':', colon + 1) != text.npos;
    EXPECT_EQ(k.manyColons, many) << text;
    if (!many && colon != std::string_view::npos && colon > 0 && colon + 1 < text.size()) {
      EXPECT_EQ(KnownNameText(k.prefix), text.substr(0, colon)) << text;
      EXPECT_EQ(KnownNameText(k.local), text.substr(colon + 1)) << text;
    } else {
      EXPECT_EQ(k.prefix, xmltree::kEmptyName) << text;
      EXPECT_EQ(k.local, id) << text;
    }
  }
}

// A text is found only as itself.
::testing::AssertionResult FoundOnlyAsItself(const std::string& text) {
  const NameId found = FindKnownName(text);
  if (found == kNotFound || KnownNameText(found) == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << '"' << text << "\" found as \"" << KnownNameText(found) << '"';
}

TEST(KnownNames, NearMissesAreNotFound) {
  for (NameId id = 0; id < kKnownNames; ++id) {
    const std::string text(KnownNameText(id));
    EXPECT_TRUE(FoundOnlyAsItself(text + "x"));
    EXPECT_TRUE(FoundOnlyAsItself("x" + text));
    if (text.empty()) continue;
    EXPECT_TRUE(FoundOnlyAsItself(text.substr(1)));
    EXPECT_TRUE(FoundOnlyAsItself(text.substr(0, text.size() - 1)));
    // Every byte in turn, so that the bytes between a long name's first and last eight count.
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string changed = text;
      changed[i] = changed[i] == '#' ? '%' : '#';
      EXPECT_TRUE(FoundOnlyAsItself(changed));
    }
  }
  EXPECT_EQ(FindKnownName("inkscape:label-"), kNotFound);
  EXPECT_EQ(FindKnownName(std::string(300, 'a')), kNotFound);
}

// A known name's qualified name takes its written text from the known table: the same text as
// one made from its parts, with a block's slack readable after it.
TEST(KnownNames, WrittenFormsAreThoseMadeFromTheParts) {
  xmltree::Arena arena;
  xmltree::NameTable names(arena);
  using Form = xmltree::QualifiedNames::Form;
  for (const Form form : {Form::Element, Form::Attribute}) {
    xmltree::QualifiedNames known(arena, names, form);
    xmltree::QualifiedNames made(arena, names, form);
    for (NameId id = 0; id < kKnownNames; ++id) {
      const xmltree::NameFacts& facts = kKnownNameFacts[id];
      if (!facts.isName || facts.parts.manyColons) continue;
      const NameId prefix = facts.parts.prefix;
      const NameId local = facts.parts.local;
      const std::string_view got =
          known[known.intern(prefix, local, xmltree::kEmptyName, id)].written;
      const std::string_view want = made[made.intern(prefix, local, xmltree::kEmptyName)].written;
      EXPECT_EQ(got, want) << KnownNameText(id);
      const std::string text(KnownNameText(id));
      EXPECT_EQ(want, form == Form::Element ? text : " " + text + "=\"");
      // The slack: read whole, as the writer's block copies read it.
      std::string slack(got.data() + got.size(), xmltree::kWrittenSlack);
      EXPECT_EQ(slack.size(), xmltree::kWrittenSlack);
    }
  }
}

TEST(KnownNames, TableAddsOtherNamesAfterThem) {
  xmltree::Arena arena;
  xmltree::NameTable names(arena);
  EXPECT_EQ(names.size(), kKnownNames);
  const NameId label = names.intern("inkscape:label");
  EXPECT_LT(label, kKnownNames);
  EXPECT_TRUE(names.isName(label));
  EXPECT_EQ(names.text(names.parts(label).prefix), "inkscape");
  EXPECT_EQ(names.text(names.parts(label).local), "label");

  // A new name with a known prefix: its own id after the known ones, its prefix the known one.
  const NameId added = names.intern("inkscape:unheard-of");
  EXPECT_EQ(added, kKnownNames);
  EXPECT_EQ(names.size(), kKnownNames + 1);
  EXPECT_FALSE(names.isName(added));
  names.markName(added);
  EXPECT_TRUE(names.isName(added));
  const xmltree::NameTable::Parts parts = names.parts(added);
  EXPECT_EQ(parts.prefix, FindKnownName("inkscape"));
  EXPECT_EQ(names.text(parts.local), "unheard-of");
  EXPECT_EQ(names.find("unheard-of"), parts.local);
  EXPECT_EQ(names.intern("inkscape:unheard-of"), added);

  // A namespace name is known, and is no name.
  const NameId svg = names.intern("http://www.w3.org/2000/svg");
  EXPECT_LT(svg, kKnownNames);
  EXPECT_FALSE(names.isName(svg));
}

}  // namespace
}  // namespace svgfill::testing
