// The level's navigation settings and its rescan: Scan() builds the navigation mesh again from the
// marked colliders as they are now. With no scanner in the scene the default settings are used.
#pragma once

#include "platform/nav/NavMesh.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class NavScanner : public Behaviour {
public:
    // Builds the mesh now; false (and a log line saying why) when no mesh could be built.
    bool Scan();
    const Result& lastResult() const { return last_; }
    NavBuildSettings settings() const;

    float cellSize = NavBuildSettings{}.cellSize;
    float cellHeight = NavBuildSettings{}.cellHeight;
    float agentHeight = NavBuildSettings{}.agentHeight;
    float agentRadius = NavBuildSettings{}.agentRadius;
    float agentMaxClimb = NavBuildSettings{}.agentMaxClimb;
    float agentMaxSlope = NavBuildSettings{}.agentMaxSlope;
    float edgeMargin = NavBuildSettings{}.edgeMargin;

    static void Declare(Fields<NavScanner>& f) {
        f.Field("cellSize", &NavScanner::cellSize)
            .Field("cellHeight", &NavScanner::cellHeight)
            .Field("agentHeight", &NavScanner::agentHeight)
            .Field("agentRadius", &NavScanner::agentRadius)
            .Field("agentMaxClimb", &NavScanner::agentMaxClimb)
            .Field("agentMaxSlope", &NavScanner::agentMaxSlope)
            .Field("edgeMargin", &NavScanner::edgeMargin)
            .Method("Scan", &NavScanner::ScanNow);
    }

private:
    void ScanNow() { Scan(); }
    Result last_ = Result::Fail("not scanned yet");
};

}  // namespace platform
