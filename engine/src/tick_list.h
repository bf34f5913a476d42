// tick_list.h - the nodes that have actions, timers or per-frame work, in the
// order they first needed ticking. Private to the engine.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Node;

class TickList {
  public:
    static TickList& instance();
    void add(Node* node);
    void remove(Node* node);
    // Ticks every running node that was listed when the pass began, then
    // steps, with no time, the actions that call-backs and timers started
    // meanwhile: an instant one completes in the frame it started.
    void tickAll(double dt);
    size_t size() const { return nodes_.size(); }
    // runAction() during a pass: the node's new actions get that extra step.
    void noteStartedDuringPass(Node* node);

  private:
    void compact();
    void stepStartedActions();
    std::vector<Node*> nodes_;
    size_t holes_ = 0;
    bool passing_ = false;
    std::vector<Node*> started_;  // nodes with actions started during the pass
};

}  // namespace engine
