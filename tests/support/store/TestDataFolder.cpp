// Linked into the test programs that run storage code in their own process:
// like every program, they name the data folder before any test runs. It is
// not created here, since each test starts without it.
#include <gtest/gtest.h>

#include "DataFolder.h"
#include "TestSupport.h"

namespace {

class DataFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SetDataFolder(testsupport::DataFolder()); }
    // Code run before SetUp (static initialisers) must not have asked for it.
    void TearDown() override { EXPECT_FALSE(DataFolderAskedBeforeSet()); }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);

}  // namespace
