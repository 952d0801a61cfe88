#include "Parlo/rewrite/ModelRuntimeAddress.h"

#include <gtest/gtest.h>

namespace {

struct HostCase {
    const char* setting;
    const char* address;
};

class ModelRuntimeAddressTest : public testing::TestWithParam<HostCase> {};

TEST_P(ModelRuntimeAddressTest, AcceptsOnlyPlainHttpOnThisMachine) {
    const HostCase& hostCase = GetParam();
    EXPECT_EQ(Parlo::ModelRuntimeAddress::fromHostSetting(QString::fromUtf8(hostCase.setting)),
              QUrl(QString::fromUtf8(hostCase.address)));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ModelRuntimeAddressTest,
    testing::Values(HostCase{"", "http://127.0.0.1:11434"},
                    HostCase{"127.0.0.1:11500", "http://127.0.0.1:11500"},
                    HostCase{"http://localhost:11500", "http://127.0.0.1:11500"},
                    HostCase{"http://127.0.0.1:11500/", "http://127.0.0.1:11500"},
                    HostCase{"127.0.0.1", "http://127.0.0.1:11434"},
                    HostCase{"0.0.0.0:11500", "http://127.0.0.1:11500"},
                    HostCase{"[::1]:11500", "http://[::1]:11500"},
                    HostCase{"192.168.1.20:11434", "http://127.0.0.1:11434"},
                    HostCase{"models.example.com", "http://127.0.0.1:11434"},
                    HostCase{"https://127.0.0.1:11500", "http://127.0.0.1:11434"},
                    HostCase{"http://user:secret@127.0.0.1:11500", "http://127.0.0.1:11434"},
                    HostCase{"http://127.0.0.1:11500/proxy", "http://127.0.0.1:11434"},
                    HostCase{"127.0.0.1:0", "http://127.0.0.1:11434"},
                    HostCase{"127.0.0.1:65536", "http://127.0.0.1:11434"},
                    HostCase{"127.0.0.1:-1", "http://127.0.0.1:11434"},
                    HostCase{"127.0.0.1:port", "http://127.0.0.1:11434"},
                    HostCase{"[::1]:0", "http://127.0.0.1:11434"},
                    HostCase{":", "http://127.0.0.1:11434"},
                    HostCase{"http://", "http://127.0.0.1:11434"}));

} // namespace
