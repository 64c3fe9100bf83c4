/*
 * Implements the sentinel-bounded doubly linked list. PushFront and PushBack both go through
 * InsertAfter, while At and RemoveAt find elements by walking from the head through NodeAt. count_
 * is kept in step with the links, so NodeAt can reject an index without walking.
 */
#include "firmware/PointerList.h"

#include <new>

// Each sentinel points next to the tail and prev to the head, so head->next is the tail and
// tail->prev is the head. Clear restores this same empty state.
PointerList::PointerList()
    : head_(&headSentinel_),
      tail_(&tailSentinel_), headSentinel_{&tailSentinel_, &headSentinel_, nullptr}, tailSentinel_{&tailSentinel_,
                                                                                                   &headSentinel_,
                                                                                                   nullptr},
      count_(0) {}

PointerList::~PointerList() { Clear(); }

bool PointerList::PushFront(void* value) { return InsertAfter(head_, value); }

bool PointerList::PushBack(void* value) { return InsertAfter(tail_->prev, value); }

void* PointerList::At(int16_t index) const {
    const Node* node = NodeAt(index);
    return node != nullptr ? node->value : nullptr;
}

bool PointerList::RemoveAt(int16_t index) {
    Node* node = NodeAt(index);
    if (node == nullptr) return false;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    delete node;
    --count_;
    return true;
}

void PointerList::Clear() {
    Node* node = head_->next;
    while (node != tail_) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_->next = tail_;
    tail_->prev = head_;
    count_ = 0;
}

PointerList::Node* PointerList::NodeAt(int16_t index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* node = head_->next;
    for (int16_t i = 0; i < index; ++i) node = node->next;
    return node;
}

bool PointerList::InsertAfter(Node* before, void* value) {
    // The cap keeps Count and every index within int16_t.
    if (count_ == INT16_MAX) return false;
    Node* node = new (std::nothrow) Node{before->next, before, value};
    if (node == nullptr) return false;
    before->next->prev = node;
    before->next = node;
    ++count_;
    return true;
}
