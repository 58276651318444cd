#pragma once
// Fixture for tests of the engine's verbs: the script fixture with the
// engine's verb handler ahead of the recording test verbs ("note" stays
// available), and an empty verb service table, put back afterwards.

#include "entity/EngineVerbs.h"
#include "entity/NAchievementsComponent.h"
#include "entity/VerbServices.h"
#include "tests/entity/ScriptTestFixture.h"

#include <gtest/gtest.h>

class VerbTestFixture : public ScriptTestFixture
{
protected:
    void SetUp() override
    {
        ScriptTestFixture::SetUp();
        VerbHandlerList.RemoveAll();
        VerbHandlerList.Add(&DispatchEngineVerb);
        VerbHandlerList.Add(&ScriptTestFixture::TestVerbs);
        mVerbServices = GetVerbServices();
        GetVerbServices() = NVerbServices();
    }

    void TearDown() override
    {
        GetVerbServices() = mVerbServices;
        NAchievementsComponent::SetReportHook(nullptr);
        ScriptTestFixture::TearDown();
    }

    static void Run(const char* line, NHandle acting, NHandle other = NHandle())
    {
        ExecuteCommandText(NString(line), acting, other);
    }

    // The named value of the entity's data component; the empty datum when
    // it has none.
    static NDatum Value(NEntity* entity, const char* name)
    {
        NDatum out;
        GetTargetDatum(entity->GetHandle(), Id(name), out);
        return out;
    }

private:
    NVerbServices mVerbServices;
};
