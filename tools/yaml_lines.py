"""YAML with line numbers for the source compilers: every mapping and list knows the line it starts at and
the line of each key or item, so that an error can name its place."""
from pathlib import Path

import yaml


class SourceError(Exception):
    pass


class LMap(dict):
    line = 0

    def __init__(self):
        super().__init__()
        self.lines = {}

    def at(self, key):
        return self.lines.get(key, self.line)


class LList(list):
    line = 0
    lines = ()


class Loader(yaml.SafeLoader):
    pass


def _construct_map(loader, node):
    m = LMap()
    m.line = node.start_mark.line + 1
    for key_node, value_node in node.value:
        key = loader.construct_object(key_node, deep=True)
        if key in m:
            raise SourceError(f"{loader.name}:{key_node.start_mark.line + 1}: {key} given twice")
        m[key] = loader.construct_object(value_node, deep=True)
        m.lines[key] = key_node.start_mark.line + 1
    return m


def _construct_list(loader, node):
    items = LList(loader.construct_object(n, deep=True) for n in node.value)
    items.line = node.start_mark.line + 1
    items.lines = [n.start_mark.line + 1 for n in node.value]
    return items


Loader.add_constructor("tag:yaml.org,2002:map", _construct_map)
Loader.add_constructor("tag:yaml.org,2002:seq", _construct_list)


def load_yaml(path):
    text = Path(path).read_text(encoding="utf-8")
    loader = Loader(text)
    loader.name = str(path)
    try:
        return loader.get_single_data()
    except yaml.MarkedYAMLError as e:
        mark = e.problem_mark or e.context_mark
        raise SourceError(f"{path}:{mark.line + 1 if mark else 0}: {e.problem or e.context}") from None
    finally:
        loader.dispose()
