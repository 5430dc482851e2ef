"""The sites of the tree and the sample: a seeded draw of mutants, fair between the areas."""

import collections
import random

from .areas import AREAS, area_of, is_mutable_source
from .sites import Mutant, find_mutants


def collect(read, files, areas):
    """Every site of the listed files, each counted in its area when `areas` are drawn."""
    mutants = []
    for rel in files:
        if is_mutable_source(rel):
            text = read(rel)
            if text is not None:
                mutants.extend(find_mutants(rel, text))
    for mu in mutants:
        mu.area = area_of(mu.path, mu.function, areas)
    return mutants


class Draw:
    """A shuffled queue per area (fixed by the seed), taken round-robin so every area gets
    its share; a replacement for a mutant that did not compile comes from the same area."""

    def __init__(self, mutants, seed, areas):
        rng = random.Random(seed)
        self.queues = {}
        for area in AREAS:
            if area in areas:
                q = sorted((mu for mu in mutants if mu.area == area), key=Mutant.sort_key)
                rng.shuffle(q)
                if q:
                    self.queues[area] = collections.deque(q)
        self.order = list(self.queues)
        rng.shuffle(self.order)

    def first(self, count):
        picked = []
        while (count <= 0 or len(picked) < count) and any(self.queues.values()):
            for area in self.order:
                if self.queues[area] and (count <= 0 or len(picked) < count):
                    picked.append(self.queues[area].popleft())
        return picked

    def replacement(self, area):
        if self.queues.get(area):
            return self.queues[area].popleft()
        for other in self.order:
            if self.queues[other]:
                return self.queues[other].popleft()
        return None
