' A value whose fixed text Str refuses still shows: its exact DecStr, the line no error.
x = New Decimal("10") ^ 300000
x
DecStr(x)
New Decimal("0.1") ^ (-646456950)
' Calling Str itself is the statement, and it raises.
Str(x)
x.Str
' A scale past the limit refuses every Str; a smaller one gives them back.
DecSetScale(200001)
New Decimal("1.5")
DecSetScale(2)
New Decimal("1.5")
x / 0
