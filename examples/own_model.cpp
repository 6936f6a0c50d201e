// SPDX-License-Identifier: MIT
// Parsing straight into one's own document model: a GraphBuilderInterface
// creates the caller's nodes, BuildGraphOfNextDocument drives it.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "treeloom/treeloom.h"

// [model]
// A document model of our own: every value is an Item.
struct Item {
  enum Kind { Null, Text, List, Dict } kind = Null;
  std::string text;
  std::vector<Item*> list;
  std::vector<std::pair<Item*, Item*>> dict;
};

// Owns the items it creates; the library only passes pointers around.
class ItemBuilder : public YAML::GraphBuilderInterface {
 public:
  void* CreateNull(const YAML::Mark&, void*) override {
    return Make(Item::Null);
  }
  void* CreateScalar(const YAML::Mark&, const std::string&, void*,
                     const std::string& value) override {
    Item* item = Make(Item::Text);
    item->text = value;
    return item;
  }
  void* CreateSequence(const YAML::Mark&, const std::string&, void*) override {
    return Make(Item::List);
  }
  void AddToSequence(void* sequence, void* element) override {
    static_cast<Item*>(sequence)->list.push_back(static_cast<Item*>(element));
  }
  void* CreateMap(const YAML::Mark&, const std::string&, void*) override {
    return Make(Item::Dict);
  }
  void AddToMap(void* map, void* key, void* value) override {
    static_cast<Item*>(map)->dict.emplace_back(static_cast<Item*>(key),
                                               static_cast<Item*>(value));
  }
  // An alias shares the item it names.
  void* ResolveAlias(const YAML::Mark&, void* target) override {
    return target;
  }

 private:
  Item* Make(Item::Kind kind) {
    items.push_back(std::make_unique<Item>());
    items.back()->kind = kind;
    return items.back().get();
  }
  std::vector<std::unique_ptr<Item>> items;
};
// [model]

void Print(const Item& item) {
  switch (item.kind) {
    case Item::Null:
      std::cout << "null";
      break;
    case Item::Text:
      std::cout << '\'' << item.text << '\'';
      break;
    case Item::List:
      std::cout << '(';
      for (std::size_t i = 0; i < item.list.size(); ++i) {
        if (i) std::cout << ' ';
        Print(*item.list[i]);
      }
      std::cout << ')';
      break;
    case Item::Dict:
      std::cout << '{';
      for (std::size_t i = 0; i < item.dict.size(); ++i) {
        if (i) std::cout << ' ';
        Print(*item.dict[i].first);
        std::cout << "=>";
        Print(*item.dict[i].second);
      }
      std::cout << '}';
      break;
  }
}

int main() {
  // [build]
  std::istringstream in("base: &b [1, 2]\ncopy: *b\nempty:\n--- last\n");
  YAML::Parser parser(in);
  ItemBuilder builder;
  while (void* root = YAML::BuildGraphOfNextDocument(parser, builder)) {
    Print(*static_cast<Item*>(root));
    std::cout << '\n';
  }
  // [build]
}
