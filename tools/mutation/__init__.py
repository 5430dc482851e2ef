"""The mutation sampler (tools/mutation_sample.py runs it), one job per module:

  tokens     the tokenizer: C++ source as tokens, comments and literals kept whole
  structure  bracket pairs, template brackets, brace kinds and functions over the tokens
  sites      the operators and the mutants they find in one file
  areas      which area a file belongs to
  draw       the sites of a tree and the seeded draw, fair between areas
  run        the scratch copy, its build, the test tiers and the loop over the mutants
  report     the report of a sample and the listing of picks
  selftest   the tool's own checks
"""
