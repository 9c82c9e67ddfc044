// SPDX-License-Identifier: MIT
#pragma once
// A seam: where a test puts a stand-in for a service that the program otherwise takes from
// its production wiring. The program asks `Seam<S>::Or(real)` for the service; only a test
// ever installs another, for the lifetime of one Override.
//
//     Seam<MessageBoxService>::Override fake(recorder);   // in a test
//     Seam<MessageBoxService>::Or(backend.MessageBoxes()).Show(...);   // in the program
//
// For observers, which the program has none of, `Seam<O>::Get()` is null unless a test
// installed one.

template <class Service>
class Seam {
public:
    static Service& Or(Service& real) { return override_ ? *override_ : real; }
    static Service* Get() { return override_; }

    // Installs `stand_in` until destroyed; overrides nest.
    class Override {
    public:
        explicit Override(Service& stand_in) : previous_(override_) { override_ = &stand_in; }
        ~Override() { override_ = previous_; }
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        Service* previous_;
    };

private:
    static inline Service* override_ = nullptr;
};
