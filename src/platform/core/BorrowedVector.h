#pragma once

#include <memory>
#include <vector>

namespace updraft {

// A vector lent for the length of one pass (an activation, a destruction) and given back
// empty when the pass ends, keeping its capacity for the next one: frames that recycle pooled
// objects allocate nothing. Nested passes (an onEnable that activates another object) each
// borrow their own. Main thread only, like the engine.
//
//   BorrowedVector<GameObject*> subtree;
//   root.collectSubtree(*subtree);
template <class T>
class BorrowedVector {
public:
    BorrowedVector() : held(take()) {}
    ~BorrowedVector() {
        held->clear();
        spares().push_back(std::move(held));
    }
    BorrowedVector(const BorrowedVector&) = delete;
    BorrowedVector& operator=(const BorrowedVector&) = delete;

    std::vector<T>& operator*() { return *held; }
    std::vector<T>* operator->() { return held.get(); }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& spares() {
        static std::vector<std::unique_ptr<std::vector<T>>> lists;
        return lists;
    }
    static std::unique_ptr<std::vector<T>> take() {
        auto& lists = spares();
        if (lists.empty()) return std::make_unique<std::vector<T>>();
        auto list = std::move(lists.back());
        lists.pop_back();
        return list;
    }

    std::unique_ptr<std::vector<T>> held;
};

} // namespace updraft
