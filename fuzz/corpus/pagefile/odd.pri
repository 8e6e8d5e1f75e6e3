[DESCRIPTION]
TopicID=
[43]
Line=x y
Area=5 3
Point=1
3DPoints= 2  7 
[-1]
Point=2 99999999999999
[abc]
Line=,
