/*
 * Checks a finished set of objects once, in the constructor, and then answers lookups by id or by
 * reference. For values held by the graph the typed finders therefore return null only when the
 * value is no reference or its object is of another kind. The pointers they return lead into the
 * graph's own map and live no longer than it.
 */
#include "platform/nrbf/graph.h"

#include <string>

namespace Kestrel::Engine::Nrbf {

// Scans in stream order, so the first of two equal names wins. The second bound covers an object
// with fewer values than names.
const Value* ClassObject::Member(std::string_view name) const {
    for (std::size_t i = 0; i < info->memberNames.size() && i < values.size(); ++i) {
        if (info->memberNames[i] == name) return &values[i];
    }
    return nullptr;
}

namespace {

// Runs on the complete map, so a reference may name an object that came later in the stream.
void CheckReferences(const std::vector<Value>& values, const std::map<std::int32_t, Object>& objects) {
    for (const Value& v : values) {
        if (const auto* ref = std::get_if<ObjectRef>(&v); ref && !objects.contains(ref->id)) {
            throw FormatError("reference to undefined object id " + std::to_string(ref->id));
        }
    }
}

}  // namespace

Graph::Graph(std::int32_t rootId, std::map<std::int32_t, Object> objects)
    : rootId_(rootId), objects_(std::move(objects)) {
    if (!objects_.contains(rootId_)) throw FormatError("root object id " + std::to_string(rootId_) + " is undefined");
    for (const auto& [id, object] : objects_) {
        if (const auto* c = std::get_if<ClassObject>(&object)) {
            // Member pairs names with values by index, so both lists must have the same length.
            if (!c->info || c->values.size() != c->info->memberNames.size()) {
                throw FormatError("object " + std::to_string(id) + " has incomplete members");
            }
            CheckReferences(c->values, objects_);
        } else if (const auto* a = std::get_if<ArrayObject>(&object)) {
            CheckReferences(a->elements, objects_);
        }
    }
}

const Object* Graph::Find(std::int32_t id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second;
}

namespace {

template <class T>
const T* FindAs(const Graph& graph, const Value& value) {
    const auto* ref = std::get_if<ObjectRef>(&value);
    if (!ref) return nullptr;
    const Object* object = graph.Find(ref->id);
    return object ? std::get_if<T>(object) : nullptr;
}

}  // namespace

const ClassObject* Graph::FindClass(const Value& value) const { return FindAs<ClassObject>(*this, value); }
const ArrayObject* Graph::FindArray(const Value& value) const { return FindAs<ArrayObject>(*this, value); }
const std::string* Graph::FindString(const Value& value) const {
    const auto* s = FindAs<StringObject>(*this, value);
    return s ? &s->text : nullptr;
}

}  // namespace Kestrel::Engine::Nrbf
