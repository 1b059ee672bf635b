// The list and array of the Parts: CList walks with POSITION values,
// CArray indexes. A POSITION stays valid until its element is removed.
#pragma once
#include <windows.h>

#include <vector>

// Only declared, so POSITION is an opaque pointer that callers cannot dereference; CList casts it
// to and from its Node pointers.
struct PositionTag;
using POSITION = PositionTag*;

template <typename T>
class CList {
    // Each element lives in its own heap node; previous and next are null at the ends, where
    // m_head and m_tail take the place of the missing neighbour.
    struct Node {
        T value;
        Node* previous;
        Node* next;
    };

public:
    // The block size of the Parts' lists does not matter here.
    explicit CList(int blockSize = 10) { (void)blockSize; }
    ~CList() { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    POSITION AddTail(const T& value) { return InsertAfter(ToPosition(m_tail), value); }
    POSITION AddHead(const T& value) { return InsertBefore(ToPosition(m_head), value); }
    POSITION InsertAfter(POSITION position, const T& value) {
        Node* after = ToNode(position);
        // A null position inserts at the head: next becomes m_head and previous stays null, which
        // is also how AddTail starts an empty list.
        Node* node = new Node{value, after, after ? after->next : m_head};
        Link(node);
        return ToPosition(node);
    }
    POSITION InsertBefore(POSITION position, const T& value) {
        Node* before = ToNode(position);
        // Mirrors InsertAfter: a null position appends at the tail.
        Node* node = new Node{value, before ? before->previous : m_tail, before};
        Link(node);
        return ToPosition(node);
    }

    POSITION GetHeadPosition() const { return ToPosition(m_head); }
    POSITION GetTailPosition() const { return ToPosition(m_tail); }
    T& GetHead() { return m_head->value; }
    T& GetTail() { return m_tail->value; }
    // Returns the element at `position` and moves `position` on (null at the end).
    T& GetNext(POSITION& position) const {
        Node* node = ToNode(position);
        // position must be non-null; after the last element it becomes null, which ends a walk
        // such as while (pos) GetNext(pos).
        position = ToPosition(node->next);
        return node->value;
    }
    T& GetPrev(POSITION& position) const {
        Node* node = ToNode(position);
        position = ToPosition(node->previous);
        return node->value;
    }
    T& GetAt(POSITION position) const { return ToNode(position)->value; }
    void SetAt(POSITION position, const T& value) { ToNode(position)->value = value; }
    // The position of the index-th element, or null when out of range.
    POSITION FindIndex(int index) const {
        if (index < 0 || index >= m_count) return nullptr;
        Node* node = m_head;
        while (index-- > 0) node = node->next;
        return ToPosition(node);
    }
    void RemoveAt(POSITION position) {
        Node* node = ToNode(position);
        if (!node) return;
        (node->previous ? node->previous->next : m_head) = node->next;
        (node->next ? node->next->previous : m_tail) = node->previous;
        delete node;
        --m_count;
    }
    T RemoveHead() {
        // The value is copied out before RemoveAt deletes the node; the list must not be empty.
        T value = m_head->value;
        RemoveAt(ToPosition(m_head));
        return value;
    }
    T RemoveTail() {
        T value = m_tail->value;
        RemoveAt(ToPosition(m_tail));
        return value;
    }
    void RemoveAll() {
        while (m_head) RemoveAt(ToPosition(m_head));
    }

private:
    static POSITION ToPosition(Node* node) { return reinterpret_cast<POSITION>(node); }
    static Node* ToNode(POSITION position) { return reinterpret_cast<Node*>(position); }
    // Expects node->previous and node->next to be set to its new neighbours already, and points
    // them, or the list ends, back at node.
    void Link(Node* node) {
        (node->previous ? node->previous->next : m_head) = node;
        (node->next ? node->next->previous : m_tail) = node;
        ++m_count;
    }
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

template <typename T>
class CArray {
public:
    int GetSize() const { return (int)m_items.size(); }
    int GetCount() const { return (int)m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }
    // A negative size gives an empty array; growing adds value-initialised elements.
    void SetSize(int size) { m_items.resize(size > 0 ? size : 0); }
    int Add(const T& value) {
        m_items.push_back(value);
        return GetSize() - 1;
    }
    T& GetAt(int index) { return m_items[index]; }
    const T& GetAt(int index) const { return m_items[index]; }
    void SetAt(int index, const T& value) { m_items[index] = value; }
    T& operator[](int index) { return m_items[index]; }
    const T& operator[](int index) const { return m_items[index]; }
    T* GetData() { return m_items.data(); }
    void InsertAt(int index, const T& value) {
        if (index < 0) index = 0;
        // Out-of-range indices are clamped, so InsertAt(-3, v) prepends and InsertAt(100, v)
        // appends.
        if (index > GetSize()) index = GetSize();
        m_items.insert(m_items.begin() + index, value);
    }
    void RemoveAt(int index, int count = 1) {
        if (index < 0 || count <= 0 || index >= GetSize()) return;
        // count is cut to what remains; e.g. RemoveAt(3, 10) on 5 elements removes indices 3 and
        // 4.
        if (count > GetSize() - index) count = GetSize() - index;
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<T> m_items;
};
