# `cmake --graphviz` (tools/test.sh, for tools/check-layering.py): the whole graph in one file, nothing per target.
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
