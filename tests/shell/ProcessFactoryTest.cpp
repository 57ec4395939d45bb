// The process factory makes every saved process class of the item behaviours, walks, turns and spells
// from its procType, as a load needs it.

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "shell/ProcessFactory.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

// Each procType makes a process of that procType under the factory's class name.
void expectMadeWithTheirNames(std::initializer_list<int> types)
{
    initProcessTable();
    setProcessRegistrationEnabled(false);
    for (int type : types) {
        std::unique_ptr<Process> made(ProcessFactory::create(type));
        ASSERT_NE(made, nullptr) << "procType " << type;
        EXPECT_EQ(made->getProcType(), type);
        EXPECT_EQ(std::string(made->getName()), ProcessFactory::className(type));
    }
    setProcessRegistrationEnabled(true);
    initProcessTable();
}

} // namespace

TEST(ProcessFactory, MakesTheWalkTurnDoorContainerVenomAndHeadProcesses)
{
    expectMadeWithTheirNames({2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 17, 18, 53, 54, 55, 69, 71, 73, 74, 83, 84, 85, 86, 87,
                              88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 102, 107, 108, 152, 155, 156, 165, 168, 169,
                              170, 171, 173, 174, 177, 178, 183, 184, 186, 197, 199, 200, 201, 203, 205, 206, 210,
                              211, 70, 207, 60, 50, 72, 59, 202, 61, 56, 57, 58, 19, 209});
}

TEST(ProcessFactory, MakesTheBlanksOfSpells17To28AndTheRingWatcher)
{
    expectMadeWithTheirNames({123, 124, 125, 126, 127, 128, 130, 131, 132, 133, 134, 154});
}

TEST(ProcessFactory, MakesTheDungeonMechanismProcesses)
{
    expectMadeWithTheirNames({14, 20, 21, 62, 63, 64, 65, 66, 67, 80, 81, 101, 214});
}

TEST(ProcessFactory, MakesTheBlanksOfSpells29To36)
{
    expectMadeWithTheirNames({135, 136, 137, 138, 139, 140, 141, 142});
}
