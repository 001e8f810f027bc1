// The core's tests run without a QApplication: nothing in them needs a
// window or an event loop.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
