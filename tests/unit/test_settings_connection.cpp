// SPDX-License-Identifier: MIT
// The dial-up check over every kind of registry content: the answer, and the registry calls
// made to get it (the key closed on every path on which it was opened).
#include "support/SettingsDoubles.h"

#include "settings/modInternetConnection.h"
#include "winapi/advapi32.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace {

using settings_test::FakeRegistry;

// Runs the dial-up check against a fake registry that records each call. InternetConnected opens
// one key, reads one value into a four-byte buffer, closes the key and answers True when the
// buffer is not zero. Each case sets up the key and the value, and the test then checks the answer
// together with the recorded opens, queries and closes.
struct RegistryCase {
    const char* name;
    bool keyExists;
    // No vector means that the value does not exist; an empty vector is a value that exists with
    // no bytes.
    std::optional<std::vector<BYTE>> value;
    bool connected;
};

void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.name; }

class InternetConnectedTest : public ::testing::Test {
protected:
    // Declared before the override that refers to it: members are destroyed in reverse order, so
    // the override goes first.
    FakeRegistry registry;
    Seam<RegistryService>::Override registryOverride{registry};
};

class InternetConnectedCases : public InternetConnectedTest, public ::testing::WithParamInterface<RegistryCase> {};

TEST_P(InternetConnectedCases, AnswersFromTheFlagAndGivesTheKeyBack) {
    const RegistryCase& c = GetParam();
    registry.keyExists = c.keyExists;
    registry.value = c.value;

    const Boolean answer = InternetConnected();

    EXPECT_EQ(answer.Value(), c.connected ? -1 : 0);
    ASSERT_EQ(registry.opens.size(), 1u);
    EXPECT_EQ(registry.opens[0].root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(registry.opens[0].path, "System\\CurrentControlSet\\Services\\RemoteAccess");
    // A failed open gives no handle, so there is nothing to query and nothing to close.
    if (!c.keyExists) {
        EXPECT_TRUE(registry.queries.empty());
        EXPECT_TRUE(registry.closes.empty());
        return;
    }
    ASSERT_EQ(registry.queries.size(), 1u);
    const auto& q = registry.queries[0];
    // The handle that the fake gave out last; the query and the close must both use it.
    const HKEY opened = reinterpret_cast<HKEY>(registry.nextHandle - 1);
    EXPECT_EQ(q.key, opened);
    EXPECT_EQ(q.name, "Remote Connection");
    EXPECT_TRUE(q.reservedNull);
    EXPECT_EQ(q.sizeOnEntry, 4u);
    // A shorter value fills only the first bytes: the rest must be zero beforehand.
    EXPECT_EQ(q.bufferOnEntry, (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_EQ(registry.closes, std::vector<HKEY>{opened});
    EXPECT_TRUE(registry.openKeys.empty());
}

using Bytes = std::vector<BYTE>;

// Any bit counts, so the top bit alone is True, and the text "1" is too, as its first byte is not
// zero. One byte of 1 works because the other three were zeroed. Eight bytes do not fit into four,
// and the answer is False although the first byte is 1.
INSTANTIATE_TEST_SUITE_P(Settings, InternetConnectedCases,
                         ::testing::Values(RegistryCase{"NoKey", false, std::nullopt, false},
                                           RegistryCase{"NoValue", true, std::nullopt, false},
                                           RegistryCase{"FourBytesOne", true, Bytes{1, 0, 0, 0}, true},
                                           RegistryCase{"FourBytesZero", true, Bytes{0, 0, 0, 0}, false},
                                           RegistryCase{"OnlyTheTopBitSet", true, Bytes{0, 0, 0, 0x80}, true},
                                           RegistryCase{"OneByteOne", true, Bytes{1}, true},
                                           RegistryCase{"OneByteZero", true, Bytes{0}, false},
                                           RegistryCase{"Empty", true, Bytes{}, false},
                                           RegistryCase{"EightBytes", true, Bytes{1, 0, 0, 0, 1, 0, 0, 0}, false},
                                           RegistryCase{"TextOneWithItsZero", true, Bytes{'1', 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two calls make two queries and two closes: neither the answer nor the open key is kept between
// calls.
TEST_F(InternetConnectedTest, EveryCallReadsTheFlagAfresh) {
    registry.SetConnected(false);
    EXPECT_EQ(InternetConnected(), False);
    registry.SetConnected(true);
    EXPECT_EQ(InternetConnected(), True);
    EXPECT_EQ(registry.queries.size(), 2u);
    EXPECT_EQ(registry.closes.size(), 2u);
}

}  // namespace
