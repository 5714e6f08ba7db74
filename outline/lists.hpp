// lists: the singly linked list with one built-in cursor.
//
// A List is a handle to a list record; the null handle is the empty list and
// every operation accepts it. Operations that add elements return the handle
// (creating the record on the first addition); operations that remove the
// last element release the record and return the null handle, so callers
// always store the returned handle. The list never owns what an element
// refers to. The exact cursor behaviour around insertion and deletion is the
// contract the tracing, stair removal and curve fitting are written against:
//   - Next after Delete_Current skips the element behind the deleted one;
//   - Delete_Node with the last node as predecessor of the first treats the
//     list as a ring and leaves the last node's Next null.
// Violated preconditions raise errors::Index_Error. Every operation takes
// constant time; nodes and records come from storage pools.
#pragma once

#include <cstdint>

#include "front/errors.hpp"
#include "front/storage.hpp"

namespace lists {

template <typename E>
struct Node_Record {
  Node_Record* Next = nullptr;
  E Element;
};

template <typename E>
struct List_Record {
  std::int64_t Count = 0;
  Node_Record<E>* First = nullptr;
  Node_Record<E>* Last = nullptr;
  Node_Record<E>* Previous = nullptr;
  Node_Record<E>* Current = nullptr;
  Node_Record<E>* Following = nullptr;
};

template <typename E>
using List = List_Record<E>*;
template <typename E>
using Node = Node_Record<E>*;

namespace detail {
[[noreturn]] void Violated(const char* what);

template <typename E>
Node<E> New_Node(const E& element) {
  Node<E> node = storage::New<Node_Record<E>>();
  node->Element = element;
  return node;
}

template <typename E>
List<E> Ensure(List<E> list) {
  return list != nullptr ? list : storage::New<List_Record<E>>();
}

template <typename E>
void Require_Node(Node<E> node) {
  if (node == nullptr) Violated("operation on the null node");
}

template <typename E>
void Require_Current(List<E> list) {
  if (list == nullptr || list->Current == nullptr) Violated("no current element");
}
}  // namespace detail

// Whole-list operations.

template <typename E>
List<E> Append(List<E> list, const E& element) {
  Node<E> node = detail::New_Node(element);
  list = detail::Ensure(list);
  if (list->First == nullptr) {
    list->First = node;
  } else {
    list->Last->Next = node;
  }
  list->Last = node;
  list->Count += 1;
  return list;
}

template <typename E>
List<E> Prepend(List<E> list, const E& element) {
  Node<E> node = detail::New_Node(element);
  list = detail::Ensure(list);
  node->Next = list->First;
  list->First = node;
  if (list->Last == nullptr) list->Last = node;
  list->Count += 1;
  return list;
}

// Links L2's nodes after L1's last node; L2's record then shares them.
template <typename E>
List<E> Concatenate(List<E> l1, List<E> l2) {
  if (l1 == nullptr || l1->Last == nullptr) detail::Violated("concatenate to an empty list");
  if (l2 == nullptr) detail::Violated("concatenate the null list");
  l1->Last->Next = l2->First;
  l1->Count += l2->Count;
  l1->Last = l2->Last;
  return l1;
}

template <typename E>
std::int64_t Length(List<E> list) {
  return list == nullptr ? 0 : list->Count;
}

template <typename E>
bool Is_Empty(List<E> list) {
  return list == nullptr || list->First == nullptr;
}

template <typename E>
const E& Last_Element(List<E> list) {
  if (Is_Empty(list) || list->Last == nullptr) detail::Violated("last element of an empty list");
  return list->Last->Element;
}

// Cursor operations.

template <typename E>
void Reset(List<E> list) {
  if (list != nullptr) list->Current = nullptr;
}

template <typename E>
bool Next(List<E> list) {
  if (list == nullptr) return false;
  list->Previous = list->Current;
  list->Current = list->Current != nullptr ? list->Current->Next : list->First;
  if (list->Current != nullptr) {
    list->Following = list->Current->Next;
    return true;
  }
  list->Following = nullptr;
  return false;
}

template <typename E>
bool No_Current(List<E> list) {
  return list == nullptr || list->Current == nullptr;
}

template <typename E>
const E& Current_Element(List<E> list) {
  detail::Require_Current(list);
  return list->Current->Element;
}

template <typename E>
void Replace_Current(List<E> list, const E& element) {
  detail::Require_Current(list);
  list->Current->Element = element;
}

template <typename E>
bool Has_Following(List<E> list) {
  if (list == nullptr) detail::Violated("following of the null list");
  return list->Following != nullptr;
}

template <typename E>
const E& Following_Element(List<E> list) {
  if (list == nullptr || list->Following == nullptr) detail::Violated("no following element");
  return list->Following->Element;
}

template <typename E>
List<E> Delete_Current(List<E> list) {
  detail::Require_Current(list);
  Node<E> c = list->Current;
  if (list->Count <= 0) detail::Violated("count below zero");
  list->Count -= 1;
  list->Current = c->Next;
  if (list->First == c) list->First = list->Current;
  if (list->Last == c) list->Last = list->Previous;
  if (list->Current != nullptr) list->Following = list->Current->Next;
  if (list->Previous != nullptr) list->Previous->Next = list->Current;
  storage::Delete(c);
  if (list->Count == 0) {
    storage::Delete(list);
    return nullptr;
  }
  return list;
}

// A new node before the cursor (at the end when there is no current element);
// the cursor stays on the same element.
template <typename E>
List<E> Insert_Before_Current(List<E> list, const E& element) {
  if (list == nullptr || list->Current == nullptr) {
    list = Append(list, element);
    list->Previous = list->Last;
    return list;
  }
  Node<E> node = detail::New_Node(element);
  node->Next = list->Current;
  if (list->Previous != nullptr) list->Previous->Next = node;
  if (list->First == list->Current) list->First = node;
  list->Previous = node;
  list->Count += 1;
  return list;
}

// The node made by the last Insert_Before_Current on this list.
template <typename E>
Node<E> Previous_Node(List<E> list) {
  return list == nullptr ? nullptr : list->Previous;
}

// Node operations.

template <typename E>
Node<E> First_Node(List<E> list) {
  if (Is_Empty(list)) detail::Violated("first node of an empty list");
  return list->First;
}

template <typename E>
Node<E> Last_Node(List<E> list) {
  if (Is_Empty(list)) detail::Violated("last node of an empty list");
  return list->Last;
}

template <typename E>
Node<E> Next_Node(Node<E> node) {
  detail::Require_Node(node);
  return node->Next;
}

template <typename E>
void Advance(Node<E>& node) {
  node = Next_Node(node);
}

template <typename E>
bool Is_Null(Node<E> node) {
  return node == nullptr;
}

template <typename E>
const E& Element_Of(Node<E> node) {
  detail::Require_Node(node);
  return node->Element;
}

template <typename E>
void Set_Element(Node<E> node, const E& element) {
  detail::Require_Node(node);
  node->Element = element;
}

// Removes N, whose predecessor is P (the last node may stand for the
// predecessor of the first); returns the node that followed N. The list
// handle is updated in place (null when the list became empty). The cursor
// must not be in use on this list meanwhile.
template <typename E>
Node<E> Delete_Node(Node<E> p, Node<E> n, List<E>& list) {
  if (list == nullptr) detail::Violated("delete a node of the null list");
  detail::Require_Node(n);
  if (list->Count <= 0) detail::Violated("count below zero");
  Node<E> f = n->Next;
  list->Count -= 1;
  if (list->First == n) list->First = f;
  if (list->Last == n) list->Last = p;
  if (p != nullptr) p->Next = (p == list->Last) ? nullptr : f;
  storage::Delete(n);
  if (list->Count == 0) {
    storage::Delete(list);
    list = nullptr;
  }
  return f;
}

}  // namespace lists
