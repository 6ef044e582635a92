// Parts of equal blocks: a round's blocks split at once, and blocks placed one at a time with the
// parts' first blocks kept or read again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/block_parts.h"
#include "search/signature_book.h"

namespace vr::search {
namespace {

using PartList = std::vector<std::vector<std::uint32_t>>;

PartList members_of(const Parts& parts) {
  PartList out;
  for (std::size_t p = 0; p < parts.size(); ++p) out.emplace_back(parts[p].begin(), parts[p].end());
  return out;
}

TEST(BlockParts, ARoundSplitsIntoPartsOfEqualBlocksInOrderOfTheirFirstMember) {
  struct Case {
    const char* name;
    std::vector<std::string> blocks;  // all of one length
    std::vector<bool> taken;
    PartList parts;
  };
  const std::vector<Case> cases = {
      {"all equal", {"aaaa", "aaaa", "aaaa"}, {true, true, true}, {{0, 1, 2}}},
      {"two, compared directly", {"abcd", "abce"}, {true, true}, {{0}, {1}}},
      {"interleaved, many parts through the hash",
       {"xx01", "yy02", "xx01", "zz03", "yy02", "ww04", "xx01"},
       {true, true, true, true, true, true, true},
       {{0, 2, 6}, {1, 4}, {3}, {5}}},
      {"differ only in the last byte",
       {"0000000a", "0000000b", "0000000a"},
       {true, true, true},
       {{0, 2}, {1}}},
      {"members not taken are in no part",
       {"aaaa", "bbbb", "aaaa", "bbbb"},
       {false, true, true, true},
       {{1, 3}, {2}}},
      {"none taken", {"aaaa", "aaaa"}, {false, false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string buffer;
    for (const std::string& b : c.blocks) buffer += b;
    const std::unique_ptr<bool[]> taken(new bool[c.taken.size()]);
    for (std::size_t k = 0; k < c.taken.size(); ++k) taken[k] = c.taken[k];
    const Parts parts = split_blocks(reinterpret_cast<const unsigned char*>(buffer.data()),
                                     c.blocks[0].size(), {taken.get(), c.taken.size()});
    EXPECT_EQ(members_of(parts), c.parts);
  }
}

TEST(BlockParts, PartsFromLabelsAreNumberedByTheirFirstMember) {
  const std::vector<std::uint32_t> labels = {7, kNoPart, 3, 7, 9, 3, kNoPart, 9};
  const Parts parts = Parts::from_labels(labels);
  EXPECT_EQ(members_of(parts), (PartList{{0, 3}, {2, 5}, {4, 7}}));
  EXPECT_EQ(parts.label(0), 7u);
  EXPECT_EQ(parts.label(1), 3u);
  EXPECT_EQ(parts.label(2), 9u);
}

// A part whose first block was not kept is compared by reading that block again; when it cannot
// be read again, the block is compared with nothing.
TEST(BlockParts, BlocksMeetPartsWhoseFirstBlockIsReadAgain) {
  const std::vector<std::string> firsts = {"alpha-1", "bravo-2", "alpha-1"};
  std::vector<std::uint32_t> rereads;
  bool reread_fails = false;
  PartIndex index(7, [&](std::uint32_t part, unsigned char* into) {
    rereads.push_back(part);
    if (reread_fails) return false;
    std::copy(firsts[part].begin(), firsts[part].end(), into);
    return true;
  });
  const auto place = [&](const std::string& block, bool keep) {
    return index.place(reinterpret_cast<const unsigned char*>(block.data()), keep);
  };
  // Nothing kept: every part is known by its hash alone.
  EXPECT_TRUE(place("alpha-1", false).is_new);
  EXPECT_TRUE(place("bravo-2", false).is_new);
  EXPECT_TRUE(rereads.empty());
  const std::string alpha = "alpha-1";
  const PartIndex::Placed joined = place(alpha, false);
  EXPECT_FALSE(joined.is_new);
  EXPECT_EQ(joined.part, 0u);
  EXPECT_EQ(rereads, (std::vector<std::uint32_t>{0}));
  // A part kept is compared without a read.
  const std::string charlie = "charlie";
  EXPECT_TRUE(place(charlie, true).is_new);
  rereads.clear();
  EXPECT_EQ(place("charlie", false).part, 2u);
  EXPECT_TRUE(rereads.empty());
  // The first block cannot be had again: the block starts a part of its own.
  reread_fails = true;
  const PartIndex::Placed apart = place("bravo-2", false);
  EXPECT_TRUE(apart.is_new);
  EXPECT_EQ(apart.part, 3u);
  // Parts added by their hash alone, or apart from every other.
  reread_fails = false;
  const std::uint64_t delta = hash_bytes(reinterpret_cast<const unsigned char*>("delta-4"), 7);
  EXPECT_FALSE(index.has_hash(delta));
  EXPECT_EQ(index.add_unkept(delta).part, 4u);
  EXPECT_TRUE(index.has_hash(delta));
  EXPECT_EQ(index.add_apart().part, 5u);
  EXPECT_EQ(index.size(), 6u);
}

TEST(SignatureBook, SignaturesStopMatteringOnceTwoCandidatePairsAreKnown) {
  SignatureBook copies;
  copies.count_copies(1);
  EXPECT_TRUE(copies.needed());
  copies.count_copies(0);
  EXPECT_TRUE(copies.needed());
  copies.count_copies(1);
  EXPECT_FALSE(copies.needed());

  SignatureBook shared;
  shared.count_shared(2);
  EXPECT_TRUE(shared.needed());
  shared.count_shared(3);
  EXPECT_FALSE(shared.needed());
}

TEST(SignatureBook, APartsReaderFollowsItsFirstBlock) {
  const std::string head = "one\r\ntwo\r\n";
  const std::string rest = "\r\nafter the empty line";
  const auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  const SignatureReader start;
  const SignatureReader after_head = SignatureBook::follow(start, bytes(head), head.size(), false);
  EXPECT_FALSE(after_head.done());
  const SignatureReader done = SignatureBook::follow(after_head, bytes(rest), rest.size(), false);
  ASSERT_TRUE(done.done());
  EXPECT_EQ(done.signature(), (TextSignature{2, "two", false}));
  // A block that ends the file finishes the signature there.
  const SignatureReader ended = SignatureBook::follow(start, bytes(head), head.size() - 2, true);
  ASSERT_TRUE(ended.done());
  EXPECT_EQ(ended.signature(), (TextSignature{2, "two", false}));
  // The reader it was given is left as it was.
  EXPECT_FALSE(start.done());
}

}  // namespace
}  // namespace vr::search
