#pragma once
// Loader B: builds elements by appearance id through the registered builder once their mesh is
// loaded. Published as loaderB by BackgroundLoader::startInstanceLoader.

#include "core/BackgroundLoader.h"

class InstanceLoader : public BackgroundLoader {
public:
    explicit InstanceLoader(int budgetPerFrame);
    ~InstanceLoader() override;

    static void setBuilder(ElementBuildFn build);

private:
    DList* makeControlRequest(bool stop, Event* done) override;
    void threadMain() override;
};
