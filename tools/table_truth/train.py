#!/usr/bin/python3
"""Trains the table builder's three tree ensembles on the features of the rendered ground truth
and writes them in the builder's text form (resources/text_table/*.trees).

scikit-learn's gradient boosting (Debian's python3-sklearn 1.2, hence /usr/bin/python3): 250
trees of at most 5 levels, log-loss, started from a constant prior whose log-odds is the fixed
base score of each model, so that the builder's thresholds keep their meaning.

  tools/table_truth/train.py FEATURES_DIR OUT_DIR

FEATURES_DIR holds row_pair.csv, row_membership.csv and caption_line.csv (label, then the
features) as `build/bench/table_truth_bench features` writes them.
"""
import math
import os
import sys

import numpy as np
from sklearn.ensemble import GradientBoostingClassifier

SEED = 20261218
TREES = 250
DEPTH = 5
MODELS = {
    "row_pair": (57, -0.630602014146064),
    "row_membership": (42, 2.5080067122645),
    "caption_line": (30, 0.46015976631920497),
}


class ConstantPrior:
    """The boosting's starting point: the same probability for every sample."""

    def __init__(self, log_odds):
        self.p = 1 / (1 + math.exp(-log_odds))

    def fit(self, X, y, sample_weight=None):
        return self

    def predict_proba(self, X):
        return np.tile([1 - self.p, self.p], (X.shape[0], 1))


def float32_at_most(t):
    """The largest float32 not above t: the builder compares float32 features with it."""
    f = np.float32(t)
    return float(np.nextafter(f, np.float32(-np.inf)) if float(f) > t else f)


def export(model, base):
    roots, nodes, leaves = [], [], []
    for estimator in model.estimators_[:, 0]:
        tree = estimator.tree_

        def walk(i):
            if tree.children_left[i] < 0:
                leaves.append(float(tree.value[i][0][0]) * model.learning_rate)
                return -len(leaves)  # -1 - index
            at = len(nodes)
            nodes.append(None)
            left = walk(tree.children_left[i])
            right = walk(tree.children_right[i])
            nodes[at] = (float32_at_most(tree.threshold[i]), left, right, int(tree.feature[i]))
            return at

        roots.append(walk(0))
    out = [f"base {base!r}", "roots %d %s" % (len(roots), " ".join(map(str, roots))), f"nodes {len(nodes)}"]
    out += ["%r %d %d %d" % n for n in nodes]
    out.append("leaves %d %s" % (len(leaves), " ".join(repr(v) for v in leaves)))
    return "\n".join(out) + "\n", len(nodes), len(leaves)


def main():
    features_dir, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for name, (count, base) in MODELS.items():
        data = np.loadtxt(os.path.join(features_dir, name + ".csv"), delimiter=",", ndmin=2, dtype=np.float64)
        y, X = data[:, 0].astype(int), data[:, 1:].astype(np.float32)
        assert X.shape[1] == count, (name, X.shape)
        if len(set(y)) < 2:
            print(f"{name}: one class only ({len(y)} samples), not trained")
            continue
        model = GradientBoostingClassifier(loss="log_loss", n_estimators=TREES, max_depth=DEPTH, learning_rate=0.1,
                                           init=ConstantPrior(base), random_state=SEED)
        model.fit(X, y)
        text, n_nodes, n_leaves = export(model, base)
        with open(os.path.join(out_dir, name + ".trees"), "w") as f:
            f.write(text)
        print(f"{name}: {len(y)} samples, {int(y.sum())} positive, {n_nodes} nodes, {n_leaves} leaves, "
              f"training accuracy {model.score(X, y):.3f}")


if __name__ == "__main__":
    main()
