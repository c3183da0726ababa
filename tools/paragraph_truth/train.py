#!/usr/bin/python3
"""Trains the paragraph grouping's link trees on the features of the rendered ground truth and
writes them in the program's tree text form (resources/translation_ui/paragraph_link.trees).

The table builder's trainer does the boosting and the export; here: 400 trees of at most 30
internal nodes and 6 levels over the 41 link features, started from the fixed base score.

  tools/paragraph_truth/train.py FEATURES_CSV OUT_FILE
"""
import os
import sys

import numpy as np
from sklearn.ensemble import GradientBoostingClassifier

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "table_truth"))
from train import SEED, ConstantPrior, export  # noqa: E402

TREES = 400
FEATURES = 41
BASE = -1.1723883370186132


def main():
    features_csv, out_file = sys.argv[1], sys.argv[2]
    data = np.loadtxt(features_csv, delimiter=",", ndmin=2, dtype=np.float64)
    y, X = data[:, 0].astype(int), data[:, 1:].astype(np.float32)
    assert X.shape[1] == FEATURES, X.shape
    model = GradientBoostingClassifier(n_estimators=TREES, max_depth=6, max_leaf_nodes=31, learning_rate=0.1,
                                       subsample=0.8, random_state=SEED, init=ConstantPrior(BASE))
    model.fit(X, y)
    text, nodes, leaves = export(model, BASE)
    os.makedirs(os.path.dirname(os.path.abspath(out_file)), exist_ok=True)
    with open(out_file, "w") as f:
        f.write(text)
    print(f"{out_file}: {len(y)} pairs, {int(y.sum())} links, {nodes} nodes, {leaves} leaves")


if __name__ == "__main__":
    main()
