// Gives a test program linked with it one Qt application, made before the first test and
// gone after the last one, before the program's static objects go.

#include <gtest/gtest.h>

#include <memory>

#include "TQtTestApplication.h"

namespace {

class TQtTestEnvironment : public testing::Environment {
public:
    void SetUp() override { application = std::make_unique<TQtTestApplication>("treefell-tests"); }
    void TearDown() override { application.reset(); }

private:
    std::unique_ptr<TQtTestApplication> application;
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new TQtTestEnvironment);

}  // namespace
