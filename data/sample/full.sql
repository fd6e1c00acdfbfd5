-- Placeholder content: 69 questions for each of the three exams.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 69)
INSERT INTO exam11 (ID, question, answer1, answer2, answer3, answer4,
                    correctanswer1, correctanswer2, correctanswer3, correctanswer4, explanation, diagram1)
SELECT i, 'Exam 1, sample question ' || i || '. Which answer is correct?',
       'Answer A', 'Answer B', 'Answer C', 'Answer D',
       i % 4 = 1, i % 4 = 2, i % 4 = 3, i % 4 = 0,
       'Explanation of sample question ' || i || '.', NULL
FROM n;
INSERT INTO exam22 SELECT ID, replace(question, 'Exam 1', 'Exam 2'), answer1, answer2, answer3, answer4,
    correctanswer4, correctanswer1, correctanswer2, correctanswer3, explanation, diagram1 FROM exam11;
INSERT INTO exam33 SELECT ID, replace(question, 'Exam 1', 'Exam 3'), answer1, answer2, answer3, answer4,
    correctanswer3, correctanswer4, correctanswer1, correctanswer2, explanation, diagram1 FROM exam11;
INSERT INTO exam1 (ID, question, answer1, answer2, answer3, answer4, explanation, diagram1)
    SELECT ID, question, answer1, answer2, answer3, answer4, explanation, diagram1 FROM exam11;
INSERT INTO exam2 (ID, question, answer1, answer2, answer3, answer4, explanation, diagram1)
    SELECT ID, question, answer1, answer2, answer3, answer4, explanation, diagram1 FROM exam22;
INSERT INTO exam3 (ID, question, answer1, answer2, answer3, answer4, explanation, diagram1)
    SELECT ID, question, answer1, answer2, answer3, answer4, explanation, diagram1 FROM exam33;
INSERT INTO "Test Information" VALUES ('QELN 719-308 Practice Exam', 'Norvexa', '2026',
    'Sample questions.', 'For practice only.', '69');
