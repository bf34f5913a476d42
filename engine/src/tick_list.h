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
    // Ticks every running node that was listed when the pass began.
    void tickAll(double dt);
    size_t size() const { return nodes_.size(); }

  private:
    void compact();
    std::vector<Node*> nodes_;
    size_t holes_ = 0;
};

}  // namespace engine
