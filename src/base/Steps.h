#pragma once
// Steps that must all be taken although one of them may fail: each runs in
// turn, the first failure is kept, and it is thrown once the steps that always
// run have run (throwFirst).
#include <exception>
#include <utility>

namespace kv {

class Steps {
public:
    // Runs the step; a failure is kept when it is the first.
    template <class F> void run(F&& step) {
        try {
            std::forward<F>(step)();
        } catch (...) {
            keep(std::current_exception());
        }
    }
    // The read's value; when it fails, its failure is kept and the fallback's
    // value is given instead.
    template <class F, class G> auto value(F&& read, G&& fallback) -> decltype(read()) {
        try {
            return std::forward<F>(read)();
        } catch (...) {
            keep(std::current_exception());
        }
        return std::forward<G>(fallback)();
    }
    bool failed() const { return bool(first_); }
    void throwFirst() const {
        if (first_)
            std::rethrow_exception(first_);
    }

private:
    void keep(std::exception_ptr failure) {
        if (!first_)
            first_ = std::move(failure);
    }

    std::exception_ptr first_;
};

} // namespace kv
