// Finding components by type: every class that derives from the queried type is
// found, as that type, in creation order, also when the type is a second base; the
// lists follow objects and components coming and going.
#include <gtest/gtest.h>

#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// An interface that sits second in its classes' bases, so the component and the
// interface are at different addresses.
struct Scored {
  virtual ~Scored() = default;
  virtual int Score() const = 0;
  int padding[3] = {1, 2, 3};
};

class Coin : public Component, public Scored {
 public:
  int Score() const override { return 1; }
};
class Gem : public Behaviour, public Scored {
 public:
  int Score() const override { return 10; }
};
class Rock : public Component {};

TEST(WorldLookup, FindsDerivedAndSecondBaseTypesAsThatTypeAfterChanges) {
  test::TestEngine engine;
  World& w = engine->world();
  GameObject* a = w.CreateObject("A");
  a->AddComponent<Rock>();
  a->AddComponent<Coin>();
  GameObject* b = w.CreateObject("B");
  b->AddComponent<Gem>();
  b->AddComponent<Coin>();

  auto sum = [&] {
    int s = 0;
    for (Scored* x : w.FindObjectsOfType<Scored>()) s += x->Score();
    return s;
  };
  ASSERT_EQ(w.FindObjectsOfType<Scored>().size(), 3u);
  EXPECT_EQ(sum(), 12);
  EXPECT_EQ(w.FindObjectsOfType<Scored>()[1], static_cast<Scored*>(b->GetComponent<Gem>()));
  EXPECT_EQ(w.FindObjectsOfType<Rock>().size(), 1u);

  // A class the lists have already met, added later, and one never seen before.
  GameObject* c = w.CreateObject("C");
  c->AddComponent<Coin>();
  EXPECT_EQ(sum(), 13);
  b->SetActive(false);
  EXPECT_EQ(sum(), 2);
  b->SetActive(true);
  scene::Destroy(a);
  EXPECT_EQ(sum(), 12) << "a destroyed object is left out at once";
  engine->Frame();
  EXPECT_EQ(sum(), 12);
  EXPECT_TRUE(w.FindObjectsOfType<Rock>().empty());

  // An object going with its parent takes its classes' entries with it, also when
  // the parent holds none of them.
  GameObject* parent = w.CreateObject("Parent");
  parent->AddComponent<Coin>();
  w.CreateObject("Child", &parent->transform())->AddComponent<Rock>();
  ASSERT_EQ(w.FindObjectsOfType<Rock>().size(), 1u);
  scene::Destroy(parent);
  engine->Frame();
  EXPECT_TRUE(w.FindObjectsOfType<Rock>().empty());
  EXPECT_EQ(sum(), 12);
}

}  // namespace
}  // namespace isle
