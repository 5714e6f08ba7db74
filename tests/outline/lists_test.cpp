/*
 * Checks linked lists of letters through both ways of reaching an element: the cursor kept in the
 * list record and explicit node handles. Most tests build a list from a string with Make, apply
 * operations, and read the result back with Links, which also checks the record against its nodes.
 * A null handle is the empty list, so an operation that may create or empty a list hands back the
 * handle, and the caller must store it. Tables drive the cursor scripts, the node deletions and
 * the broken preconditions, the last of which must raise Index_Error.
 */
#include "outline/lists.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Letters = lists::List<char>;
using Letter_Node = lists::Node<char>;

// An empty string gives the null list, since no Append runs. Tests that use the cursor call Reset
// first and do not rely on where building leaves it.
Letters Make(const std::string& letters) {
  Letters list = nullptr;
  for (char c : letters) list = lists::Append(list, c);
  return list;
}

// The elements along the node links, and a check that Last and Count agree
// with the links (the cursor is not used, so it is left as it was).
std::string Links(Letters list) {
  std::string text;
  // The null list has no record, so there is no Last or count to compare.
  if (list == nullptr) return text;
  Letter_Node last = nullptr;
  for (Letter_Node n = list->First; n != nullptr; n = n->Next) {
    text += n->Element;
    last = n;
  }
  // The loop ends on the node without a successor. A deletion that unlinks the final node but
  // leaves Last pointing at it fails here.
  EXPECT_EQ(list->Last, last);
  EXPECT_EQ(lists::Length(list), static_cast<std::int64_t>(text.size()));
  return text;
}

TEST(Lists, Null_List_Is_Empty_And_Append_Creates_It) {
  Letters list = nullptr;
  EXPECT_TRUE(lists::Is_Empty(list));
  EXPECT_EQ(lists::Length(list), 0);
  EXPECT_TRUE(lists::No_Current(list));
  EXPECT_FALSE(lists::Next(list));
  lists::Reset(list);  // no effect, no failure

  // The result must be assigned: a null handle has no record that could be changed in place.
  list = lists::Append(list, 'a');
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(lists::Length(list), 1);
  EXPECT_FALSE(lists::Is_Empty(list));
  EXPECT_EQ(lists::Last_Element(list), 'a');

  list = lists::Prepend(list, 'z');
  list = lists::Append(list, 'b');
  EXPECT_EQ(Links(list), "zab");
  EXPECT_EQ(lists::Last_Element(list), 'b');
  // The null is given a type because the template cannot deduce its element type from a bare
  // nullptr.
  EXPECT_EQ(Links(lists::Prepend(Letters{nullptr}, 'q')), "q");
}

TEST(Lists, Reset_And_Next_Visit_In_Order_Then_Start_Again) {
  Letters list = Make("abc");
  lists::Reset(list);
  EXPECT_TRUE(lists::No_Current(list));
  std::string seen;
  std::string following;
  // Next steps from before the first element onto it, and returns false when it leaves the last
  // one.
  while (lists::Next(list)) {
    seen += lists::Current_Element(list);
    // Following_Element raises an error at the last element, so Has_Following is asked first and
    // '-' stands for the end.
    following += lists::Has_Following(list) ? lists::Following_Element(list) : '-';
  }
  EXPECT_EQ(seen, "abc");
  EXPECT_EQ(following, "bc-");
  EXPECT_TRUE(lists::No_Current(list));
  // Without a current element the answer is false, but only for a list that exists; the null list
  // raises an error instead.
  EXPECT_FALSE(lists::Has_Following(list));
  // Past the end the cursor is before the start again.
  ASSERT_TRUE(lists::Next(list));
  EXPECT_EQ(lists::Current_Element(list), 'a');
  lists::Replace_Current(list, 'A');
  EXPECT_EQ(Links(list), "Abc");
}

// A script of cursor operations on a list of letters: 'R' Reset, 'N' Next,
// 'D' Delete_Current, 'i' Insert_Before_Current of 'x'.
struct Cursor_Case {
  const char* name;
  const char* start;
  // Each script begins with 'R', so its result does not depend on the cursor position after
  // building.
  const char* script;
  const char* links;    // the list afterwards ("" = null list)
  char current;         // the current element afterwards, 0 for none
};

// Deleting moves the cursor to the element behind, and inserting leaves it where it was. So
// "RNDNDND" on "abcdef" deletes a and stands on b, steps to c and deletes it, stands on d, steps
// to e and deletes it, which leaves "bdf" with f current. Deleting the last element leaves no
// current one, and the next 'N' starts again at the front.
const Cursor_Case cursor_cases[] = {
    {"delete only element gives the null list", "a", "RND", "", 0},
    {"delete first", "abc", "RND", "bc", 'b'},
    {"delete middle", "abc", "RNND", "ac", 'c'},
    {"delete last leaves no current", "abc", "RNNND", "ab", 0},
    {"next after deleting the last starts again", "abc", "RNNNDN", "ab", 'a'},
    {"next after delete skips the element behind", "abc", "RNDN", "bc", 'c'},
    {"two deletes in a row", "abcd", "RNDD", "cd", 'c'},
    {"delete, next, delete, ...: every other element goes", "abcdef", "RNDNDND", "bdf", 'f'},
    {"insert with no current appends", "ab", "Ri", "abx", 0},
    {"insert after the end appends", "ab", "RNNNi", "abx", 0},
    {"insert before first", "abc", "RNi", "xabc", 'a'},
    {"insert before middle", "abc", "RNNi", "axbc", 'b'},
    {"insert twice before the same element", "abc", "RNNii", "axxbc", 'b'},
    {"insert then delete the current", "abc", "RNNiD", "axc", 'c'},
    {"insert with no current, then next", "ab", "RiN", "abx", 'a'},
};

TEST(Lists, Cursor_Scripts) {
  for (const Cursor_Case& c : cursor_cases) {
    SCOPED_TRACE(c.name);
    Letters list = Make(c.start);
    for (const char* op = c.script; *op != 0; ++op) {
      switch (*op) {
        case 'R': lists::Reset(list); break;
        case 'N': lists::Next(list); break;
        // Deletion can turn the list into null and insertion can create it, so these two store the
        // returned handle, unlike Reset and Next.
        case 'D': list = lists::Delete_Current(list); break;
        case 'i': list = lists::Insert_Before_Current(list, 'x'); break;
        default: FAIL() << "bad script";
      }
    }
    EXPECT_EQ(Links(list), c.links);
    // No_Current also holds for the null list, so the case that deletes the only element passes
    // through this branch too.
    if (c.current == 0) {
      EXPECT_TRUE(lists::No_Current(list));
    } else {
      ASSERT_FALSE(lists::No_Current(list));
      EXPECT_EQ(lists::Current_Element(list), c.current);
    }
  }
}

TEST(Lists, Insert_Before_Current_On_The_Null_List_Creates_It) {
  Letters list = lists::Insert_Before_Current(Letters{nullptr}, 'x');
  EXPECT_EQ(Links(list), "x");
  EXPECT_TRUE(lists::No_Current(list));
}

TEST(Lists, Delete_Last_Moves_Last_Back) {
  Letters list = Make("abc");
  lists::Reset(list);
  // The order of the two conditions matters: once Next returns false there is no current element,
  // and Current_Element would raise an error.
  while (lists::Next(list) && lists::Current_Element(list) != 'c') {
  }
  list = lists::Delete_Current(list);
  EXPECT_EQ(lists::Last_Element(list), 'b');
  // Appending after the deletion shows that the new last node is really linked to, not just
  // reported: "abd" needs the link from b to d.
  list = lists::Append(list, 'd');
  EXPECT_EQ(Links(list), "abd");
}

// Delete_Node on a list treated as a ring: the predecessor of the first node
// is the last one.
struct Node_Case {
  const char* name;
  // Positions refer to the list before the deletion, as the nodes are collected first.
  int predecessor;  // node positions from 0; -1 for none
  int deleted;
  const char* links;
  char returned;  // element of the returned node, 0 for null
};

// The first two rows delete the same node with and without a predecessor and must agree: the last
// node counts as the predecessor only in the caller's view of a ring.
const Node_Case node_cases[] = {
    {"first, the last as its predecessor", 2, 0, "bc", 'b'},
    {"first, no predecessor", -1, 0, "bc", 'b'},
    {"middle", 0, 1, "ac", 'c'},
    {"last", 1, 2, "ab", 0},
};

TEST(Lists, Delete_Node) {
  for (const Node_Case& c : node_cases) {
    SCOPED_TRACE(c.name);
    Letters list = Make("abc");
    std::vector<Letter_Node> nodes;
    for (Letter_Node n = lists::First_Node(list); !lists::Is_Null(n); lists::Advance(n)) {
      nodes.push_back(n);
    }
    ASSERT_EQ(nodes.size(), 3u);
    const Letter_Node p = c.predecessor < 0 ? nullptr : nodes[static_cast<std::size_t>(c.predecessor)];
    // The list is passed so that it can be updated in place, and the result is the node behind the
    // deleted one. After the last node that is null; it does not wrap round to the first.
    const Letter_Node f = lists::Delete_Node(p, nodes[static_cast<std::size_t>(c.deleted)], list);
    EXPECT_EQ(Links(list), c.links);
    // The last node must still end the chain, even when it was passed as the predecessor of the
    // first.
    EXPECT_EQ(lists::Next_Node(lists::Last_Node(list)), nullptr);
    if (c.returned == 0) {
      EXPECT_TRUE(lists::Is_Null(f));
    } else {
      ASSERT_FALSE(lists::Is_Null(f));
      EXPECT_EQ(lists::Element_Of(f), c.returned);
    }
  }
}

// With two nodes, b is both the predecessor and the successor of a. Simply linking the predecessor
// to the successor would make b point to itself, so its link must be checked to be null. Deleting
// b as well then sets the caller's handle to null.
TEST(Lists, Delete_Node_Down_To_Nothing_Gives_The_Null_List) {
  Letters list = Make("ab");
  Letter_Node last = lists::Last_Node(list);
  // Round the ring: delete the first with the last as predecessor, twice.
  Letter_Node f = lists::Delete_Node(last, lists::First_Node(list), list);
  EXPECT_EQ(f, last);
  EXPECT_EQ(Links(list), "b");
  EXPECT_EQ(lists::Next_Node(last), nullptr);
  lists::Delete_Node(Letter_Node{nullptr}, last, list);
  EXPECT_EQ(list, nullptr);
}

TEST(Lists, Node_Elements_Can_Be_Replaced) {
  Letters list = Make("abc");
  Letter_Node n = lists::Next_Node(lists::First_Node(list));
  lists::Set_Element(n, 'B');
  EXPECT_EQ(lists::Element_Of(n), 'B');
  EXPECT_EQ(Links(list), "aBc");
}

// The first handle is extended in place and returned. The second still reads "cd" because its own
// record keeps its first node, last node and count, but an element replaced through one list is
// seen through the other.
TEST(Lists, Concatenate_Links_The_Second_After_The_First) {
  Letters l1 = Make("ab");
  Letters l2 = Make("cd");
  Letters joined = lists::Concatenate(l1, l2);
  EXPECT_EQ(joined, l1);
  EXPECT_EQ(Links(l1), "abcd");
  EXPECT_EQ(lists::Last_Element(l1), 'd');
  // The second record is unchanged and shares its nodes.
  EXPECT_EQ(Links(l2), "cd");
  EXPECT_EQ(l2->First, l1->First->Next->Next);
}

// Each operation builds the list it needs inside its own closure, so no case depends on what an
// earlier one did.
TEST(Lists, Precondition_Violations_Raise_Index_Error) {
  const Letters null_list = nullptr;
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"Last_Element of null", [&] { lists::Last_Element(null_list); }},
      {"First_Node of null", [&] { lists::First_Node(null_list); }},
      {"Last_Node of null", [&] { lists::Last_Node(null_list); }},
      {"Current_Element of null", [&] { lists::Current_Element(null_list); }},
      {"Current_Element after Reset",
       [] {
         Letters l = Make("a");
         lists::Reset(l);
         lists::Current_Element(l);
       }},
      {"Current_Element past the end",
       [] {
         Letters l = Make("a");
         lists::Reset(l);
         lists::Next(l);
         // The first Next stands on the only element and the second moves past it, so the cursor
         // has been used but nothing is current.
         lists::Next(l);
         lists::Current_Element(l);
       }},
      {"Replace_Current without current",
       [] {
         Letters l = Make("a");
         lists::Reset(l);
         lists::Replace_Current(l, 'b');
       }},
      {"Delete_Current without current",
       [] {
         Letters l = Make("a");
         lists::Reset(l);
         lists::Delete_Current(l);
       }},
      {"Delete_Current of null", [&] { lists::Delete_Current(null_list); }},
      {"Following_Element at the last",
       [] {
         Letters l = Make("a");
         lists::Reset(l);
         lists::Next(l);
         lists::Following_Element(l);
       }},
      {"Has_Following of null", [&] { lists::Has_Following(null_list); }},
      {"Concatenate to null", [] { lists::Concatenate(Letters{nullptr}, Make("a")); }},
      {"Concatenate null", [] { lists::Concatenate(Make("a"), Letters{nullptr}); }},
      {"Next_Node of null", [] { lists::Next_Node(Letter_Node{nullptr}); }},
      {"Element_Of null", [] { lists::Element_Of(Letter_Node{nullptr}); }},
      {"Set_Element of null", [] { lists::Set_Element(Letter_Node{nullptr}, 'a'); }},
      {"Delete_Node of the null node",
       [] {
         Letters l = Make("a");
         lists::Delete_Node(Letter_Node{nullptr}, Letter_Node{nullptr}, l);
       }},
      {"Delete_Node on the null list",
       [] {
         // The node comes from another list and is valid, so the null list is the one thing left
         // to cause the error.
         Letters keep = Make("a");
         Letters l = nullptr;
         lists::Delete_Node(Letter_Node{nullptr}, lists::First_Node(keep), l);
       }},
  };
  for (const auto& [name, operation] : cases) {
    SCOPED_TRACE(name);
    try {
      operation();
      // This failure does not end the test, so the remaining cases still run. An exception of an
      // unrelated type is not caught here and ends the whole test as failed.
      ADD_FAILURE() << "no error raised";
    } catch (const errors::Index_Error& e) {
      EXPECT_EQ(e.Full_Name(), "CHECKS.INDEX_ERROR");
    }
  }
}

}  // namespace
