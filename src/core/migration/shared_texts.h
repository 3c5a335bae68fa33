// A read-only list of texts that many assessed resources hold at once: the few dozen rule
// texts of a 50,000-resource assessment are kept once and shared instead of copied into
// every resource. Reads like the list it holds.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::migration {

class SharedTexts {
public:
    using List = std::vector<std::string>;
    using value_type = std::string;
    using size_type = List::size_type;
    using const_iterator = List::const_iterator;
    using iterator = const_iterator;

    SharedTexts() = default;
    // Implicit both ways: code that reads or assigns a list keeps working as it was.
    SharedTexts(List texts)
        : texts_(texts.empty() ? nullptr : std::make_shared<const List>(std::move(texts))) {}
    SharedTexts(std::initializer_list<std::string> texts) : SharedTexts(List(texts)) {}

    operator const List&() const { return texts_ ? *texts_ : empty_list(); }
    const List& list() const { return *this; }
    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }
    size_type size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    const std::string& front() const { return list().front(); }
    const std::string& operator[](size_type i) const { return list()[i]; }

    // The same object for every copy of one list (null for an empty one), so that work
    // done on a list's texts can be done once per list.
    const void* identity() const { return texts_.get(); }

    friend bool operator==(const SharedTexts& a, const SharedTexts& b) {
        return a.list() == b.list();
    }

private:
    static const List& empty_list() {
        static const List empty;
        return empty;
    }
    std::shared_ptr<const List> texts_;
};

} // namespace vantrel::migration
