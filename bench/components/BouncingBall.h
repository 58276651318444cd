/*
 * Builds the definition blocks in memory and feeds them to the component loaders, so no definition
 * file or spawn chain is involved. The call returns two raw pointers that the caller owns. The
 * driver holds on to the entity's physics component, and the benchmarks delete the driver first,
 * then the entity.
 */
#pragma once
// A body as the game's capsule toys are, for the benchmarks: spatial,
// collision (a bouncing sphere of radius 0.5) and physics components loaded
// from their blocks, and a driver that moves it as a body without input.

#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "physics/NCollisionComponent.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "tests/physics/BounceDriver.h"
#include "tests/support/DefinitionFiles.h"

#include <cstdio>

struct BouncingBall
{
    NEntity* entity = nullptr;
    BounceDriver* driver = nullptr;
};

inline BouncingBall MakeBouncingBall(float x, float y, float z)
{
    // The blocks carry numbers as text, so 1.5 goes in as "1.500000". snprintf cuts off whatever
    // would pass 31 characters instead of overrunning the buffer.
    char position[3][32];
    snprintf(position[0], sizeof(position[0]), "%f", static_cast<double>(x));
    snprintf(position[1], sizeof(position[1]), "%f", static_cast<double>(y));
    snprintf(position[2], sizeof(position[2]), "%f", static_cast<double>(z));
    const NDefNode spatial = Node(
        "Spatial", {}, {Node("Position", {}, {Node("Vector", {{"X", position[0]}, {"Y", position[1]}, {"Z", position[2]}})})});
    const NDefNode collision =
        Node("Collision", {},
              {Node("Primitive", {{"Type", "Sphere"}, {"Default", "true"}, {"Response", "bounce"}},
                     {Node("Shape", {{"Radius", "0.5"}})})});
    const NDefNode physics = Node("Physics", {},
                                   {Node("Constants", {{"Default", "true"}, {"JumpTime", "0.5"}}, {Node("Jump", {{"Height", "2"}})}),
                                    Node("Bounce", {{"Remaining", "-1"}})});
    BouncingBall ball;
    ball.entity = new NEntity();
    // One empty string list serves all three loads.
    NArray<NString> strings;
    CreateComponent<NSpatialComponent>(ball.entity)->Load(spatial, strings, false);
    CreateComponent<NCollisionComponent>(ball.entity)->Load(collision, strings, false);
    NPhysicsComponent* movement = CreateComponent<NPhysicsComponent>(ball.entity);
    movement->Load(physics, strings, false);
    // Runs once all three components exist and have loaded, and before the driver is given the
    // component.
    movement->PostLoad(NHandle(), false);
    ball.driver = new BounceDriver(movement);
    return ball;
}
