/*
 * Checks ExclusionFolderTree, which builds a tree of int nodes from a root path and folder paths,
 * ticks the folders to exclude and gives back the list to store. Ticking a folder removes the
 * check boxes below it and excludes them; excludedFolders returns only the top-most ticked
 * folders, in the tree's spelling. read builds the same tree from folders on disk.
 */
#include "core/filelist/exclusionfoldertree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// The root ends with a slash, as every folder path below does.
const QString kRoot = QStringLiteral("/site/");

// /site/ with bilder/, intern/, intern/alt/, intern/alt/tief/, Zeug/
ExclusionFolderTree sampleTree(const QStringList &excluded = {})
{
    // The folders are given unsorted and deep ones first, so the tree must sort and link them
    // itself.
    return ExclusionFolderTree(kRoot,
                               {QStringLiteral("/site/intern/alt/tief/"), QStringLiteral("/site/Zeug/"),
                                QStringLiteral("/site/intern/"), QStringLiteral("/site/bilder/"),
                                QStringLiteral("/site/intern/alt/")},
                               excluded);
}

// Linear search by path; kNoNode when no node has it.
int nodeAt(const ExclusionFolderTree &tree, const QString &path)
{
    for (int node = 0; node < tree.size(); ++node) {
        if (tree.path(node) == path)
            return node;
    }
    return ExclusionFolderTree::kNoNode;
}

TEST(ExclusionFolderTree, BuildsOneTopNodeWithChildrenSortedByNameIgnoringCase)
{
    const ExclusionFolderTree tree = sampleTree();
    // Six nodes: the top node for the root and the five folders.
    ASSERT_EQ(tree.size(), 6);
    EXPECT_EQ(tree.text(tree.topNode()), kRoot);
    QStringList topChildren;
    for (int i = 0; i < tree.childCount(tree.topNode()); ++i)
        topChildren << tree.text(tree.child(tree.topNode(), i));
    // Sorting ignores case, so Zeug comes after intern.
    EXPECT_EQ(topChildren, (QStringList{"bilder", "intern", "Zeug"}));
    const int tief = nodeAt(tree, QStringLiteral("/site/intern/alt/tief/"));
    EXPECT_EQ(tree.text(tief), QStringLiteral("tief"));
    EXPECT_EQ(tree.parent(tief), nodeAt(tree, QStringLiteral("/site/intern/alt/")));
    // position is the index among siblings: Zeug is the third child, so 2.
    EXPECT_EQ(tree.position(nodeAt(tree, QStringLiteral("/site/Zeug/"))), 2);
}

TEST(ExclusionFolderTree, TicksTheStoredFoldersIgnoringCaseAndStoresThemInTheTreesSpelling)
{
    // The stored "/SITE/INTERN/" ticks /site/intern/ and comes back in the tree's spelling; a path
    // without a node is dropped.
    const ExclusionFolderTree tree =
        sampleTree({QStringLiteral("/SITE/INTERN/"), QStringLiteral("/site/gibtesnicht/")});
    EXPECT_TRUE(tree.isTicked(nodeAt(tree, QStringLiteral("/site/intern/"))));
    EXPECT_EQ(tree.excludedFolders(), QStringList{QStringLiteral("/site/intern/")})
        << "a folder that no longer exists is dropped";
}

TEST(ExclusionFolderTree, DescendantsOfATickedFolderLoseTheirCheckBoxesAndAreExcluded)
{
    ExclusionFolderTree tree = sampleTree();
    const int intern = nodeAt(tree, QStringLiteral("/site/intern/"));
    const int alt = nodeAt(tree, QStringLiteral("/site/intern/alt/"));
    const int tief = nodeAt(tree, QStringLiteral("/site/intern/alt/tief/"));
    const int bilder = nodeAt(tree, QStringLiteral("/site/bilder/"));
    tree.setTicked(intern, true);

    struct Expectation { int node; bool checkBox; bool excluded; };
    // intern keeps its box and is excluded; alt and tief lose their boxes and are excluded through
    // it; bilder and the top node stay as they were.
    for (const Expectation &e : {Expectation{intern, true, true}, {alt, false, true}, {tief, false, true},
                                 {bilder, true, false}, {tree.topNode(), true, false}}) {
        EXPECT_EQ(tree.hasCheckBox(e.node), e.checkBox) << tree.path(e.node).toStdString();
        EXPECT_EQ(tree.isExcluded(e.node), e.excluded) << tree.path(e.node).toStdString();
    }
}

TEST(ExclusionFolderTree, ParentTickedAfterChildStoresOnlyTheParent)
{
    ExclusionFolderTree tree = sampleTree();
    tree.setTicked(nodeAt(tree, QStringLiteral("/site/intern/alt/")), true);
    tree.setTicked(nodeAt(tree, QStringLiteral("/site/intern/")), true);
    tree.setTicked(nodeAt(tree, QStringLiteral("/site/Zeug/")), true);
    // alt lies inside intern, so only intern is stored, in tree order before Zeug.
    EXPECT_EQ(tree.excludedFolders(), (QStringList{"/site/intern/", "/site/Zeug/"}));
}

TEST(ExclusionFolderTree, UntickingAParentRestoresTheChildrensEarlierTicks)
{
    ExclusionFolderTree tree = sampleTree();
    const int intern = nodeAt(tree, QStringLiteral("/site/intern/"));
    const int alt = nodeAt(tree, QStringLiteral("/site/intern/alt/"));
    const int tief = nodeAt(tree, QStringLiteral("/site/intern/alt/tief/"));
    tree.setTicked(alt, true);
    tree.setTicked(intern, true);
    // Unticking intern gives alt its box and tick back, so tief stays excluded through alt.
    tree.setTicked(intern, false);

    EXPECT_TRUE(tree.hasCheckBox(alt));
    EXPECT_TRUE(tree.isTicked(alt));
    EXPECT_TRUE(tree.isExcluded(tief)) << "still below the ticked child";
    EXPECT_FALSE(tree.isExcluded(intern));
    EXPECT_EQ(tree.excludedFolders(), QStringList{QStringLiteral("/site/intern/alt/")});
}

TEST(ExclusionFolderTree, ATickedTopNodeStoresTheRootPathAlone)
{
    ExclusionFolderTree tree = sampleTree({QStringLiteral("/site/bilder/")});
    // Ticking the top node removes the boxes below, the earlier bilder tick included, and only the
    // root is stored.
    tree.setTicked(tree.topNode(), true);
    EXPECT_FALSE(tree.hasCheckBox(nodeAt(tree, QStringLiteral("/site/bilder/"))));
    EXPECT_EQ(tree.excludedFolders(), QStringList{kRoot});
}

TEST(ExclusionFolderTree, TicksAndUnticksEveryFolderOfANameIgnoringCase)
{
    ExclusionFolderTree tree(kRoot,
                             {QStringLiteral("/site/cgi/"), QStringLiteral("/site/a/"), QStringLiteral("/site/a/CGI/"),
                              QStringLiteral("/site/a/cgi-bin/")},
                             {});
    // The name matches whole and ignoring case: cgi and CGI are ticked, cgi-bin not; the result
    // holds the two changed nodes.
    EXPECT_EQ(tree.setTickedByName(QStringLiteral("Cgi"), true).size(), 2u);
    EXPECT_EQ(tree.excludedFolders(), (QStringList{"/site/a/CGI/", "/site/cgi/"}));
    // A name that no folder has ticks nothing and returns an empty list.
    EXPECT_TRUE(tree.setTickedByName(QStringLiteral("fehlt"), true).empty());
    tree.setTickedByName(QStringLiteral("cgi"), false);
    EXPECT_TRUE(tree.excludedFolders().isEmpty());
}

TEST(ExclusionFolderTree, OffersEveryFolderNameOnceSortedIgnoringCase)
{
    const ExclusionFolderTree tree(kRoot,
                                   {QStringLiteral("/site/b/"), QStringLiteral("/site/A/"), QStringLiteral("/site/b/a/"),
                                    QStringLiteral("/site/b/B/")},
                                   {});
    // Names equal ignoring case are offered once: A and a give "A", b and B give "b", the
    // top-level spellings.
    EXPECT_EQ(tree.folderNames(), (QStringList{"A", "b"}));
}

TEST(ExclusionFolderTree, ReadsTheFoldersFromDiskWithoutHiddenOnes)
{
    QTemporaryDir site;
    // .git and its subfolder stay out of the tree, while .well-known is listed; the file made in
    // intern adds no node.
    for (const char *folder : {"bilder/gross", "intern", ".git/objects", ".well-known"})
        ASSERT_TRUE(QDir(site.path()).mkpath(QString::fromUtf8(folder)));
    QFile file(site.filePath(QStringLiteral("intern/datei.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const QString root = site.path() + QLatin1Char('/');
    const ExclusionFolderTree tree = ExclusionFolderTree::read(root, {root + QStringLiteral("intern/")});
    QStringList paths;
    // Starts at 1 to skip the top node.
    for (int node = 1; node < tree.size(); ++node)
        paths << tree.path(node).mid(root.size());
    paths.sort();
    EXPECT_EQ(paths, (QStringList{".well-known/", "bilder/", "bilder/gross/", "intern/"}));
    EXPECT_EQ(tree.excludedFolders(), QStringList{root + QStringLiteral("intern/")});
}

TEST(ExclusionFolderTree, AMissingRootFolderGivesTheTopNodeAlone)
{
    // A missing root gives the top node alone; an empty root gives an empty tree.
    const ExclusionFolderTree tree = ExclusionFolderTree::read(QStringLiteral("/gibt/es/nicht/"), {});
    EXPECT_EQ(tree.size(), 1);
    EXPECT_TRUE(ExclusionFolderTree::read(QString(), {}).isEmpty());
}

} // namespace
